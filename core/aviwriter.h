// The AVI file of a video recording, written by the program itself: a RIFF
// file with one "vids" stream whose frames are all key frames, followed by
// an "idx1" index.
//
//   RIFF 'AVI '
//     LIST 'hdrl'  avih (56 bytes), LIST 'strl' { strh (56 bytes), strf (a
//                  BITMAPINFOHEADER of 40 bytes and the codec's extra data) }
//     LIST 'movi'  one '00db' chunk (uncompressed) or '00dc' chunk a frame,
//                  each padded to an even size
//     idx1         one 16-byte entry a frame: chunk id, AVIIF_KEYFRAME, the
//                  chunk's offset from the 'movi' code, its length
//
// The headers are written when the file is created and completed by Finish
// (frame counts, the largest frame, the sizes of RIFF and movi). The file is
// written as every file of the program is (atomicfile.h): to a temporary
// file that Finish flushes and renames into place, so an older file of the
// name stays whole until then and one that is not finished is removed. No
// frame is written that would take the file past the size a RIFF file can
// give (4 GiB less one byte, index included).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "atomicfile.h"

// The frame width of a canvas width w: w + (w AND 3).
constexpr int32_t AviFrameWidth(int32_t w) { return w + (w & 3); }
// Bytes of one 24-bit frame row: frameWidth x 3 rounded up to a multiple of 4.
constexpr uint32_t AviRowSize(int32_t frameWidth) { return (static_cast<uint32_t>(frameWidth) * 3 + 3) & ~3u; }

constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

struct AviFormat {
    int32_t width = 0;        // the canvas: the stream's frame rectangle
    int32_t height = 0;
    int32_t frameWidth = 0;   // the frame format's width (AviFrameWidth)
    int32_t rate = 25;        // frames a second (scale 1)
    uint32_t handler = FourCC("VEVF");
    uint32_t compression = 0;     // 0: uncompressed 24-bit rows; else the codec's code
    uint16_t bitCount = 24;
    std::vector<uint8_t> extraData;  // the codec's data after the BITMAPINFOHEADER
};

class AviWriter {
public:
    // The largest RIFF file: its size field counts the bytes after the first eight.
    static constexpr uint64_t kRiffLimit = 0xFFFFFFFFull + 8;

    AviWriter() = default;
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Starts the file and writes its headers. opened tells whether the file
    // itself could be made (a false result after that is one of writing the
    // headers); a target that may not be replaced is refused here.
    bool Create(const std::string& path, const AviFormat& format, std::string& error, bool* opened = nullptr);
    // Appends one key frame. False, with nothing written, when it fails or
    // when the finished file would pass the size limit (full() is then set).
    bool WriteFrame(std::span<const uint8_t> data, std::string& error);
    // Writes the index, completes the headers and puts the file in place.
    bool Finish(std::string& error);
    // Removes a file that was not finished.
    void Abandon();

    bool IsOpen() const { return m_file != nullptr; }
    // The file being written until Finish.
    const std::string& TemporaryPath() const { return m_out.TemporaryPath(); }
    bool Full() const { return m_full; }
    int32_t Frames() const { return static_cast<int32_t>(m_index.size()); }
    // The size the file would have if it were finished now.
    uint64_t FinishedSize() const;
    // Tests: a smaller limit than kRiffLimit.
    void SetSizeLimit(uint64_t bytes) { m_limit = bytes; }

private:
    struct IndexEntry {
        uint32_t offset, length;
    };
    bool Put(const void* data, size_t bytes);
    bool PutU32At(long position, uint32_t value);

    AtomicFile m_out;
    std::FILE* m_file = nullptr;  // m_out's stream
    uint32_t m_chunkId = 0;
    uint32_t m_rate = 25;
    uint64_t m_size = 0;       // bytes written so far
    uint64_t m_moviStart = 0;  // position of the 'movi' code
    uint32_t m_largest = 0;
    uint64_t m_limit = kRiffLimit;
    bool m_full = false;
    std::vector<IndexEntry> m_index;
};
