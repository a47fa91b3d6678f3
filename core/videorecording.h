// A video recording on its way to a file: the frames go to a temporary file
// beside the chosen one, which Finish flushes and puts in its place as every
// file of the program is written (atomicfile.h), so a recording that is
// cancelled or fails never destroys an older file of that name and leaves no
// temporary file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "aviwriter.h"
#include "videocodec.h"

class VideoRecording {
public:
    // What kept Start from recording.
    enum class Failure { None, File, Stream, Compressor };

    VideoRecording() = default;
    ~VideoRecording() { Abandon(); }
    VideoRecording(const VideoRecording&) = delete;
    VideoRecording& operator=(const VideoRecording&) = delete;

    // Starts a recording of a width x height canvas at rate frames a second
    // with the compressor (quality 1..100 where it has one).
    Failure Start(const std::string& path, int32_t width, int32_t height, int32_t rate,
                  const VideoCompressor& compressor, int quality, std::string& error);
    // One frame of the frame format (24-bit rows, bottom row first). False
    // when it could not be written; Full() then tells whether the file has
    // reached its largest size.
    bool WriteFrame(const uint8_t* data, size_t bytes, std::string& error);
    // Completes the file and renames it into place.
    bool Finish(std::string& error);
    // Removes the temporary file.
    void Abandon();

    bool Active() const { return m_writer.IsOpen(); }
    bool Full() const { return m_writer.Full(); }
    int32_t Frames() const { return m_writer.Frames(); }
    const std::string& Path() const { return m_path; }
    const std::string& TemporaryPath() const { return m_writer.TemporaryPath(); }
    // Tests: a smaller largest file.
    void SetSizeLimit(uint64_t bytes) { m_writer.SetSizeLimit(bytes); }

private:
    AviWriter m_writer;
    VideoEncoder m_encoder;
    bool m_compressed = false;
    size_t m_frameBytes = 0;
    size_t m_rowBytes = 0;
    std::vector<uint8_t> m_packet;
    std::string m_path;
};
