/*
 * Wraps the FFmpeg libraries for two jobs: encoding bottom-up BGR frames into intra-coded packets,
 * and reading a video file frame by frame as BGRA pixels. VideoEncoder::Open picks the pixel
 * format and intra-only settings, and Encode then turns each frame into one packet through
 * swscale. VideoReader::Open reads a regular file through its own descriptor and custom I/O
 * callbacks and picks the best video stream. Next pulls packets, decodes them and turns timestamps
 * into frame indexes. Seek moves the file and sets the index below which Next drops frames. Each
 * Open first calls Close, which the destructors also call.
 */
#include "videocodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "inputfile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "imagestore.h"

namespace {

// Gives the library's text for a negative error code; the messages returned to callers are built
// from it.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// One offered encoder: its display name, the four-character code, the library codec, and whether a
// quality setting applies.
struct EncoderRow {
    const char* name;
    const char* fourcc;
    AVCodecID id;
    bool quality;
};
// The intra-only encoders offered, when the library has them.
constexpr EncoderRow kEncoders[] = {
    {"Motion JPEG", "MJPG", AV_CODEC_ID_MJPEG, true},
    {"Huffyuv (lossless)", "HFYU", AV_CODEC_ID_HUFFYUV, false},
    {"FFV1 (lossless)", "FFV1", AV_CODEC_ID_FFV1, false},
};

// The library's own log stays quiet: every failure reaches the caller as a message.
void QuietLibrary() {
    // A function-local static, so the log level is set once, on the first call, even when first
    // calls happen at the same time.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

// Packs exactly four characters with the first in the low byte; "MJPG" gives 0x47504A4D.
uint32_t FourCCOf(const char* s) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

}  // namespace

bool VideoFrameSizeAllowed(int width, int height) { return width > 0 && height > 0 && PlaneBytes(width, height) != 0; }

std::vector<VideoCompressor> VideoCompressors() {
    QuietLibrary();
    // Entry 0 carries codec id 0, which VideoEncoder::Open refuses.
    std::vector<VideoCompressor> list{{"Full Frames (Uncompressed)", 0, 0, false}};
    for (const EncoderRow& row : kEncoders)
        if (avcodec_find_encoder(row.id)) list.push_back({row.name, FourCCOf(row.fourcc), int(row.id), row.quality});
    return list;
}

// ------------------------------------------------------------------ encoder

VideoEncoder::~VideoEncoder() { Close(); }

// Each free call accepts null, so Close works on a half-opened or already closed encoder.
// sws_freeContext does not clear the pointer, hence the reset after it.
void VideoEncoder::Close() {
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    sws_freeContext(m_scale);
    m_scale = nullptr;
    m_extra.clear();
}

bool VideoEncoder::Open(const VideoCompressor& compressor, int width, int height, int quality, std::string& error) {
    QuietLibrary();
    Close();
    const AVCodec* codec = avcodec_find_encoder(AVCodecID(compressor.codecId));
    if (!codec || !compressor.codecId) {
        error = "The compressor is not available.";
        return false;
    }
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_context || !m_frame || !m_packet) {
        Close();
        error = "Not enough memory.";
        return false;
    }
    AVPixelFormat format = AV_PIX_FMT_BGR24;
    // From the encoder's own list, picks the format that loses least from BGR24; an encoder
    // without a list gets BGR24.
    if (codec->pix_fmts) format = avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGR24, 0, nullptr);
    m_context->width = width;
    m_context->height = height;
    m_context->pix_fmt = format;
    m_context->time_base = AVRational{1, 25};
    m_context->gop_size = 0;  // every frame a key frame
    m_context->max_b_frames = 0;
    // With no B frames and one thread, each frame sent can be received back as a packet at once,
    // which Encode relies on with its single receive.
    m_context->thread_count = 1;
    // The full-range JPEG variants of YUV are marked as full range for the encoder.
    if (format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P)
        m_context->color_range = AVCOL_RANGE_JPEG;
    if (compressor.hasQuality) {
        // Quality 100 is the finest quantiser (2), quality 1 the coarsest (31).
        const int q = quality < 1 ? 1 : quality > 100 ? 100 : quality;
        m_context->flags |= AV_CODEC_FLAG_QSCALE;
        m_context->global_quality = FF_QP2LAMBDA * (2 + (100 - q) * 29 / 99);
    }
    int rc = avcodec_open2(m_context, codec, nullptr);
    if (rc < 0) {
        error = AvError(rc);
        Close();
        return false;
    }
    m_frame->format = format;
    m_frame->width = width;
    m_frame->height = height;
    rc = av_frame_get_buffer(m_frame, 0);
    // Source and target have the same size, so only the format changes; point sampling does no
    // filtering.
    m_scale = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, format, SWS_POINT, nullptr, nullptr,
                             nullptr);
    if (rc < 0 || !m_scale) {
        error = rc < 0 ? AvError(rc) : std::string("The frame cannot be converted for the compressor.");
        Close();
        return false;
    }
    m_width = width;
    m_height = height;
    m_pts = 0;
    // Uses the encoder's coded bit depth when it sets one, else 24 to match the BGR24 input. Any
    // codec header data is copied into m_extra, which Close clears.
    m_bitCount = m_context->bits_per_coded_sample > 0 ? uint16_t(m_context->bits_per_coded_sample) : 24;
    if (m_context->extradata && m_context->extradata_size > 0)
        m_extra.assign(m_context->extradata, m_context->extradata + m_context->extradata_size);
    return true;
}

// frame holds m_height rows of rowBytes each, bottom row first. This needs a successful Open.
bool VideoEncoder::Encode(const uint8_t* frame, size_t rowBytes, std::vector<uint8_t>& packet, std::string& error) {
    if (!m_context) {
        error = "The compressor is not open.";
        return false;
    }
    // The encoder may still hold the previous frame's buffers; this gives m_frame its own buffers
    // before they are overwritten.
    int rc = av_frame_make_writable(m_frame);
    if (rc < 0) {
        error = AvError(rc);
        return false;
    }
    // The recorder's rows run bottom-up; the codec's top-down.
    const uint8_t* src[4] = {frame + (size_t(m_height) - 1) * rowBytes, nullptr, nullptr, nullptr};
    const int stride[4] = {-int(rowBytes), 0, 0, 0};
    sws_scale(m_scale, src, stride, 0, m_height, m_frame->data, m_frame->linesize);
    // Frames are numbered 0, 1, 2… in the 1/25 time base, and each one is forced to be a key
    // frame.
    m_frame->pts = m_pts++;
    m_frame->pict_type = AV_PICTURE_TYPE_I;
    rc = avcodec_send_frame(m_context, m_frame);
    if (rc >= 0) rc = avcodec_receive_packet(m_context, m_packet);
    if (rc < 0) {
        // EAGAIN means no packet came out for this frame, and that is reported as a failure.
        error = rc == AVERROR(EAGAIN) ? std::string("The compressor holds frames back.") : AvError(rc);
        return false;
    }
    // The packet's bytes go to the caller's vector; unref lets m_packet be reused on the next
    // call.
    packet.assign(m_packet->data, m_packet->data + m_packet->size);
    av_packet_unref(m_packet);
    return true;
}

// ------------------------------------------------------------------- reader

namespace {

// Size of the buffer handed to the custom I/O context, which owns it from then on.
constexpr int kReadBufferBytes = 1 << 16;

// Retries reads cut short by a signal. Zero bytes becomes AVERROR_EOF, and other failures carry
// errno.
int ReadFile(void* opaque, uint8_t* buffer, int size) {
    const int fd = *static_cast<int*>(opaque);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size_t(size));
        if (n > 0) return int(n);
        if (n == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

// AVSEEK_SIZE asks for the file's length, answered with fstat. AVSEEK_FORCE is masked off so lseek
// sees only SEEK_SET, SEEK_CUR or SEEK_END.
int64_t SeekFile(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// A file may name other files or addresses (playlists, references): none is opened.
int OpenNothing(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Opens path for reading when it is a regular file of at most maxBytes; -1
// with the reason otherwise. A pipe, a device or a folder is never opened.
int OpenVideoFile(const std::string& path, uint64_t maxBytes, std::string& error) {
    FileReadResult result;
    const int fd = OpenRegularFile(path, O_RDONLY, result);
    if (fd < 0) {
        error = result == FileReadResult::NotRegular
                    ? "It is not a file that can be played (a folder, a device or a pipe)."
                    : std::string("The file cannot be opened: ") + std::strerror(errno) + ".";
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::string("The file cannot be opened: ") + std::strerror(errno) + ".";
        ::close(fd);
        return -1;
    }
    // maxBytes is kMaxFileBytes when called from VideoReader::Open.
    if (uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        error = "The file is larger than an AVI file can be.";
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The descriptor comes back in blocking mode, so ReadFile waits for data instead of failing
    // with EAGAIN.
    return fd;
}

}  // namespace

VideoReader::~VideoReader() { Close(); }

// Order matters here. The format context is closed before its I/O context is freed, and the
// descriptor that the I/O context points at is closed after both.
void VideoReader::Close() {
    avcodec_free_context(&m_context);
    avformat_close_input(&m_format);
    if (m_io) {
        // The buffer is freed through the I/O context, which holds the one it currently uses.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    sws_freeContext(m_scale);
    m_scale = nullptr;
    m_stream = -1;
    m_width = m_height = 0;
    m_frameCount = 0;
    m_nextIndex = m_skipTo = 0;
    m_draining = m_ended = false;
}

bool VideoReader::Open(const std::string& path, std::string& error) {
    QuietLibrary();
    Close();
    m_fd = OpenVideoFile(path, kMaxFileBytes, error);
    if (m_fd < 0) return false;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kReadBufferBytes));
    // The I/O context keeps the address of m_fd, so the reader must not be moved while a file is
    // open.
    if (buffer) m_io = avio_alloc_context(buffer, kReadBufferBytes, 0, &m_fd, ReadFile, nullptr, SeekFile);
    // When the buffer was allocated but the context was not, the buffer is freed here; av_free on
    // null does nothing.
    if (!m_io) av_free(buffer);
    m_format = m_io ? avformat_alloc_context() : nullptr;
    if (!m_format) {
        error = "Not enough memory.";
        Close();
        return false;
    }
    m_format->pb = m_io;
    // With the custom I/O flag, avformat_close_input leaves m_io to Close, and io_open turns away
    // any second file the container asks for.
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_format->io_open = OpenNothing;
    // The library frees the context when opening fails.
    int rc = avformat_open_input(&m_format, nullptr, nullptr, nullptr);
    if (rc < 0) {
        error = "The file cannot be read as a video: " + AvError(rc) + ".";
        // Cleared so that Close does not close the context a second time.
        m_format = nullptr;
        Close();
        return false;
    }
    rc = avformat_find_stream_info(m_format, nullptr);
    const AVCodec* codec = nullptr;
    // On success rc is the stream index, and codec is set to its decoder.
    if (rc >= 0) rc = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (rc < 0 || !codec) {
        error = "The file holds no video that can be played.";
        Close();
        return false;
    }
    m_stream = rc;
    const AVStream* stream = m_format->streams[m_stream];
    const AVCodecParameters* par = stream->codecpar;
    // The size is checked before any decoder is allocated.
    if (!VideoFrameSizeAllowed(par->width, par->height)) {
        error = "The video's frame size (" + std::to_string(par->width) + " x " + std::to_string(par->height) +
                " pixels) cannot be shown.";
        Close();
        return false;
    }
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_context || !m_frame || !m_packet) {
        error = "Not enough memory.";
        Close();
        return false;
    }
    rc = avcodec_parameters_to_context(m_context, par);
    m_context->thread_count = 1;
    if (rc >= 0) rc = avcodec_open2(m_context, codec, nullptr);
    if (rc < 0) {
        error = "The video cannot be decoded: " + AvError(rc) + ".";
        Close();
        return false;
    }
    m_width = par->width;
    m_height = par->height;
    // Uses the average rate when known, else r_frame_rate. 30000/1001 gives 29.97; an unknown
    // rate, or one outside 0.1 to 1000, becomes 25.
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    const double fps = rate.den > 0 ? av_q2d(rate) : 0;
    m_fps = fps >= 0.1 && fps <= 1000 ? fps : 25;
    // 0 where the container gives no frame count.
    m_frameCount = stream->nb_frames > 0 ? stream->nb_frames : 0;
    return true;
}

// Converts at the decoded frame's own size, which may differ from earlier frames. The cached
// scaler is reused while size and format stay the same. The output is w*h BGRA pixels, top row
// first, and m_width and m_height follow the last frame.
VideoReader::Result VideoReader::Convert(std::vector<uint32_t>& pixels, std::string& error) {
    const int w = m_frame->width, h = m_frame->height;
    if (!VideoFrameSizeAllowed(w, h)) {
        error = "A frame of the video has a size that cannot be shown.";
        return Result::Error;
    }
    m_scale = sws_getCachedContext(m_scale, w, h, AVPixelFormat(m_frame->format), w, h, AV_PIX_FMT_BGRA,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scale) {
        error = "A frame of the video cannot be converted.";
        return Result::Error;
    }
    pixels.resize(size_t(w) * size_t(h));
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
    const int stride[4] = {w * 4, 0, 0, 0};
    sws_scale(m_scale, m_frame->data, m_frame->linesize, 0, h, dst, stride);
    m_width = w;
    m_height = h;
    return Result::Frame;
}

VideoReader::Result VideoReader::Next(std::vector<uint32_t>& pixels, int64_t& index, std::string& error) {
    if (!m_context) {
        error = "No video is open.";
        return Result::Error;
    }
    const AVStream* stream = m_format->streams[m_stream];
    // One frame's duration as a rational: 25 fps gives 1/25, and 29.97 gives 1001/30000.
    const AVRational frameTime = av_inv_q(av_d2q(m_fps, 100000));
    for (;;) {
        if (m_ended) return Result::End;
        int rc = avcodec_receive_frame(m_context, m_frame);
        if (rc >= 0) {
            // A frame without a timestamp takes the index after the previous frame.
            int64_t at = m_nextIndex;
            const int64_t ts = m_frame->best_effort_timestamp;
            if (ts != AV_NOPTS_VALUE) {
                const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
                // For example, with time base 1/90000, a timestamp 180180 past the start and frame
                // time 1001/30000, the index is 2.002 s * 30000/1001 = 60.
                at = av_rescale_q(ts - start, stream->time_base, frameTime);
            }
            m_nextIndex = at + 1;
            // After Seek, decoding resumes at an earlier key frame, and the frames before the
            // asked index are decoded and dropped here.
            if (at < m_skipTo) {
                av_frame_unref(m_frame);
                continue;
            }
            const Result result = Convert(pixels, error);
            av_frame_unref(m_frame);
            index = at;
            return result;
        }
        if (rc == AVERROR_EOF) {
            // Once set, later calls return End without touching the decoder until Seek clears it.
            m_ended = true;
            return Result::End;
        }
        if (rc != AVERROR(EAGAIN)) {
            error = "The video cannot be decoded: " + AvError(rc) + ".";
            return Result::Error;
        }
        // The null packet has been sent, so EAGAIN here means the decoder holds nothing more.
        if (m_draining) {
            m_ended = true;
            return Result::End;
        }
        rc = av_read_frame(m_format, m_packet);
        if (rc < 0) {
            // The end of the file (or a damaged rest): the decoder gives what it holds.
            m_draining = true;
            avcodec_send_packet(m_context, nullptr);
            continue;
        }
        // Packets of other streams, such as audio, are dropped.
        if (m_packet->stream_index != m_stream) {
            av_packet_unref(m_packet);
            continue;
        }
        rc = avcodec_send_packet(m_context, m_packet);
        av_packet_unref(m_packet);
        if (rc < 0 && rc != AVERROR(EAGAIN)) {
            error = "The video cannot be decoded: " + AvError(rc) + ".";
            return Result::Error;
        }
    }
}

// Converts index into the stream's time base (plus its start time) and seeks back to a key frame
// at or before it. After the decoder is flushed, Next decodes from there and skips to index.
bool VideoReader::Seek(int64_t index, std::string& error) {
    if (!m_context) {
        error = "No video is open.";
        return false;
    }
    if (index < 0) index = 0;
    const AVStream* stream = m_format->streams[m_stream];
    const AVRational frameTime = av_inv_q(av_d2q(m_fps, 100000));
    int64_t ts = av_rescale_q(index, frameTime, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE) ts += stream->start_time;
    int rc = av_seek_frame(m_format, m_stream, ts, AVSEEK_FLAG_BACKWARD);
    // When that seek fails, it tries the stream's start with any frame allowed; m_skipTo still
    // makes Next drop frames up to index.
    if (rc < 0) rc = av_seek_frame(m_format, m_stream, stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0,
                                   AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    if (rc < 0) {
        error = "The video cannot go to that frame: " + AvError(rc) + ".";
        return false;
    }
    avcodec_flush_buffers(m_context);
    m_skipTo = index;
    m_nextIndex = 0;
    m_draining = m_ended = false;
    return true;
}
