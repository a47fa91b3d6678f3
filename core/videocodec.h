// Video compressors and the reading of video files, through FFmpeg's
// libavcodec, libavformat and libswscale.
//
// The recorder offers "Full Frames (Uncompressed)" and the intra-only
// encoders of this library build (every frame a key frame). An encoder
// takes the recorder's frames (24-bit rows, bottom row first, rows padded
// to a multiple of 4 bytes) and gives one packet a frame.
//
// VideoReader plays any file: it opens the first video stream, refuses
// frame sizes the image store could not hold, and turns every frame into
// 32-bit pixels (QImage::Format_RGB32 order: blue, green, red, 0xFF) top row
// first. Every failure comes back as a message, never as a crash. It reads
// only a regular file no larger than an AVI file can be, which it opens
// itself: the library is handed the open file, never the path, and may open
// no other file or address that a file names, so nothing it reads can make
// it wait on a pipe or a device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVIOContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

struct VideoCompressor {
    std::string name;        // as the compressor list shows it
    uint32_t fourcc = 0;     // the frame format's compression code; 0: uncompressed
    int codecId = 0;         // libavcodec's codec id (0: none)
    bool hasQuality = false; // the quality setting applies
};

// "Full Frames (Uncompressed)" first, then the intra-only encoders that this
// build of libavcodec has.
std::vector<VideoCompressor> VideoCompressors();

class VideoEncoder {
public:
    VideoEncoder() = default;
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Opens the compressor for frames of width x height pixels; quality 1
    // (smallest) to 100 (best) where the compressor has a quality.
    bool Open(const VideoCompressor& compressor, int width, int height, int quality, std::string& error);
    // The codec's data for the frame format (may be empty).
    const std::vector<uint8_t>& ExtraData() const { return m_extra; }
    // The frame format's bit count.
    uint16_t BitCount() const { return m_bitCount; }
    // Compresses one frame of rows rowBytes apart, the bottom row first.
    bool Encode(const uint8_t* frame, size_t rowBytes, std::vector<uint8_t>& packet, std::string& error);

private:
    void Close();

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scale = nullptr;
    int m_width = 0, m_height = 0;
    int64_t m_pts = 0;
    uint16_t m_bitCount = 24;
    std::vector<uint8_t> m_extra;
};

class VideoReader {
public:
    enum class Result { Frame, End, Error };

    VideoReader() = default;
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // The largest file that is opened: the largest RIFF file.
    static constexpr uint64_t kMaxFileBytes = 0xFFFFFFFFull + 8;

    bool Open(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const { return m_format != nullptr; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Frames a second (25 when the file does not say).
    double FramesPerSecond() const { return m_fps; }
    // The number of frames, when the file tells it (else 0).
    int64_t FrameCount() const { return m_frameCount; }

    // Decodes the next frame into pixels (Width() x Height() values). The
    // index of the frame within the stream goes to index.
    Result Next(std::vector<uint32_t>& pixels, int64_t& index, std::string& error);
    // Goes back to frame `index` (0 the first); Next then gives that frame.
    bool Seek(int64_t index, std::string& error);

private:
    Result Convert(std::vector<uint32_t>& pixels, std::string& error);

    AVFormatContext* m_format = nullptr;
    AVIOContext* m_io = nullptr;  // reads m_fd
    int m_fd = -1;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scale = nullptr;
    int m_stream = -1;
    int m_width = 0, m_height = 0;
    double m_fps = 25;
    int64_t m_frameCount = 0;
    int64_t m_nextIndex = 0;    // the index of the frame Next gives
    int64_t m_skipTo = 0;       // frames before this one are decoded and dropped (after a seek)
    bool m_draining = false;
    bool m_ended = false;
};

// Whether a frame of that size fits the image store's limits.
bool VideoFrameSizeAllowed(int width, int height);
