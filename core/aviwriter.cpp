/*
 * Builds an AVI file in three phases over one AtomicFile stream. Create checks the format, builds
 * the whole header block in memory with zeros where values depend on the frames, and writes it.
 * WriteFrame appends one chunk per frame and keeps its offset and length in m_index. Finish
 * appends the idx1 index, seeks back to fill in the zeroed fields and commits. m_size counts every
 * byte Put has appended and gives both the chunk offsets and the size checks; Finish and Abandon
 * clear m_file, so later calls report the file as not open.
 */
#include "aviwriter.h"

#include <cerrno>
#include <cstring>

namespace {

// AVIF_HASINDEX goes in the main header's flags and AVIIF_KEYFRAME in every index entry, so every
// frame is recorded as a key frame.
constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kAviifKeyFrame = 0x10;
// Positions of the fields that Finish completes.
constexpr long kRiffSize = 4;
// The RIFF and hdrl headers take 24 bytes and avih's id and size 8 more, so avih's fields start at
// 32: frame time 32, max bytes a second 36, total frames 48, suggested buffer 60. strh's fields
// start at 108, which puts its length at 140 and its buffer at 144. These offsets hold only while
// Create's layout is unchanged.
constexpr long kAvihMaxBytesPerSec = 36;
constexpr long kAvihTotalFrames = 48;
constexpr long kAvihSuggestedBuffer = 60;
constexpr long kStrhLength = 140;
constexpr long kStrhSuggestedBuffer = 144;

void Le16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Reads errno, so it must be called straight after the failing stdio call.
std::string SystemError() { return std::strerror(errno); }

}  // namespace

AviWriter::~AviWriter() { Abandon(); }

// m_size grows only by a complete write, so it stays the end position that chunk offsets are taken
// from.
bool AviWriter::Put(const void* data, size_t bytes) {
    if (std::fwrite(data, 1, bytes, m_file) != bytes) return false;
    m_size += bytes;
    return true;
}

// Moves the stream position but leaves m_size alone.
bool AviWriter::PutU32At(long position, uint32_t value) {
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return std::fseek(m_file, position, SEEK_SET) == 0 && std::fwrite(b, 1, 4, m_file) == 4;
}

bool AviWriter::Create(const std::string& path, const AviFormat& f, std::string& error, bool* opened) {
    Abandon();
    if (opened) *opened = false;
    // Width and height also go into 16-bit fields of strh's frame rectangle; the height limit
    // keeps it positive as a signed value.
    if (f.width < 1 || f.height < 1 || f.frameWidth < f.width || f.width > 0xFFFF || f.height > 0x7FFF) {
        error = "The image size cannot be recorded.";
        return false;
    }
    if (!m_out.Create(path, error)) return false;
    m_file = m_out.Stream();
    if (opened) *opened = true;
    m_size = 0;
    m_index.clear();
    m_largest = 0;
    m_full = false;
    // Zero or a negative rate becomes 1, so the frame-time division is defined; 25 gives 40000
    // microseconds.
    m_rate = f.rate > 0 ? static_cast<uint32_t>(f.rate) : 1;
    m_chunkId = f.compression == 0 ? FourCC("00db") : FourCC("00dc");

    // Extra data is padded to an even size, and the list sizes count the pad. Without extra data,
    // hdrl's 192 is 'hdrl' 4 + avih 64 + strl list 124, and strl's 116 is 'strl' 4 + strh 64 +
    // strf 48.
    const uint32_t extra = static_cast<uint32_t>(f.extraData.size());
    const uint32_t extraPadded = extra + (extra & 1);
    const uint32_t imageSize = AviRowSize(f.frameWidth) * static_cast<uint32_t>(f.height);
    std::vector<uint8_t> h;
    h.reserve(224 + extraPadded);
    Le32(h, FourCC("RIFF")), Le32(h, 0), Le32(h, FourCC("AVI "));
    Le32(h, FourCC("LIST")), Le32(h, 192 + extraPadded), Le32(h, FourCC("hdrl"));
    // Main header.
    Le32(h, FourCC("avih")), Le32(h, 56);
    Le32(h, 1000000 / m_rate);  // microseconds a frame
    Le32(h, 0);                 // largest rate, completed by Finish
    Le32(h, 0);                 // padding granularity
    Le32(h, kAvifHasIndex);
    Le32(h, 0);                 // total frames, completed by Finish
    Le32(h, 0);                 // initial frames
    Le32(h, 1);                 // streams
    Le32(h, 0);                 // suggested buffer, completed by Finish
    Le32(h, static_cast<uint32_t>(f.width)), Le32(h, static_cast<uint32_t>(f.height));
    for (int i = 0; i < 4; ++i) Le32(h, 0);
    // Stream header: every field the stream does not set is 0.
    Le32(h, FourCC("LIST")), Le32(h, 116 + extraPadded), Le32(h, FourCC("strl"));
    Le32(h, FourCC("strh")), Le32(h, 56);
    Le32(h, FourCC("vids")), Le32(h, f.handler);
    Le32(h, 0);                 // flags
    Le32(h, 0);                 // priority, language
    Le32(h, 0);                 // initial frames
    Le32(h, 1), Le32(h, m_rate);  // scale, rate
    Le32(h, 0);                 // start
    Le32(h, 0);                 // length, completed by Finish
    Le32(h, 0);                 // suggested buffer, completed by Finish
    Le32(h, 10000);             // quality
    Le32(h, 0);                 // sample size
    Le16(h, 0), Le16(h, 0), Le16(h, static_cast<uint32_t>(f.width)), Le16(h, static_cast<uint32_t>(f.height));
    // Frame format: a BITMAPINFOHEADER with positive height (rows bottom-up).
    Le32(h, FourCC("strf")), Le32(h, 40 + extra);
    Le32(h, 40 + extra);
    Le32(h, static_cast<uint32_t>(f.frameWidth)), Le32(h, static_cast<uint32_t>(f.height));
    Le16(h, 1), Le16(h, f.bitCount);
    Le32(h, f.compression);
    Le32(h, imageSize);
    for (int i = 0; i < 4; ++i) Le32(h, 0);
    h.insert(h.end(), f.extraData.begin(), f.extraData.end());
    if (extra & 1) h.push_back(0);
    Le32(h, FourCC("LIST")), Le32(h, 4), Le32(h, FourCC("movi"));
    // The 'movi' code sits at 220 plus the padded extra data. Chunk offsets are measured from
    // here, so the first chunk's offset is 4.
    m_moviStart = h.size() - 4;
    if (!Put(h.data(), h.size())) {
        error = SystemError();
        Abandon();
        return false;
    }
    return true;
}

uint64_t AviWriter::FinishedSize() const { return m_size + 8 + 16 * uint64_t(m_index.size()); }

bool AviWriter::WriteFrame(std::span<const uint8_t> data, std::string& error) {
    if (!m_file) {
        error = "The video file is not open.";
        return false;
    }
    const uint64_t bytes = data.size();
    const uint64_t padded = bytes + (bytes & 1);
    // The first test keeps the length within 32 bits. The second counts the chunk header, the
    // padded data and the frame's own index entry. With the default limit of 4294967303 and
    // FinishedSize at 4294967000, a 300-byte frame needs 4294967324 and is refused.
    if (bytes > 0xFFFFFFF0ull || FinishedSize() + 8 + padded + 16 > m_limit) {
        m_full = true;
        error = "The video file has reached the largest size of an AVI file.";
        return false;
    }
    uint8_t head[8];
    const uint32_t length = static_cast<uint32_t>(bytes);
    for (int i = 0; i < 4; ++i) head[i] = uint8_t(m_chunkId >> (8 * i));
    for (int i = 0; i < 4; ++i) head[4 + i] = uint8_t(length >> (8 * i));
    // Taken before Put moves m_size: this is the chunk header's position relative to the 'movi'
    // code.
    const uint64_t offset = m_size - m_moviStart;
    const uint8_t pad = 0;
    if (!Put(head, 8) || !Put(data.data(), data.size()) || ((bytes & 1) && !Put(&pad, 1))) {
        error = SystemError();
        return false;
    }
    m_index.push_back({static_cast<uint32_t>(offset), length});
    if (length > m_largest) m_largest = length;
    return true;
}

bool AviWriter::Finish(std::string& error) {
    if (!m_file) {
        error = "The video file is not open.";
        return false;
    }
    std::vector<uint8_t> idx;
    idx.reserve(8 + 16 * m_index.size());
    Le32(idx, FourCC("idx1")), Le32(idx, static_cast<uint32_t>(16 * m_index.size()));
    for (const IndexEntry& e : m_index) Le32(idx, m_chunkId), Le32(idx, kAviifKeyFrame), Le32(idx, e.offset), Le32(idx, e.length);
    // The movi list ends where the index begins, so its end is taken before the index is put.
    const uint64_t moviEnd = m_size;
    const uint32_t frames = static_cast<uint32_t>(m_index.size());
    const uint64_t perSecond = uint64_t(m_largest) * m_rate;
    // The suggested buffer adds the 8-byte chunk header to the largest frame.
    const uint32_t suggested = m_largest + 8;
    bool ok = Put(idx.data(), idx.size());
    // This runs after the index is appended, so m_size is the final size; the RIFF field leaves
    // out the file's first eight bytes.
    ok = ok && PutU32At(kRiffSize, static_cast<uint32_t>(m_size - 8));
    ok = ok && PutU32At(kAvihMaxBytesPerSec, perSecond > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(perSecond));
    ok = ok && PutU32At(kAvihTotalFrames, frames) && PutU32At(kAvihSuggestedBuffer, suggested);
    ok = ok && PutU32At(kStrhLength, frames) && PutU32At(kStrhSuggestedBuffer, suggested);
    // The movi list's size counts from its 'movi' code to the index.
    ok = ok && PutU32At(static_cast<long>(m_moviStart - 4), static_cast<uint32_t>(moviEnd - m_moviStart));
    // The stream belongs to m_out, which closes it in Commit or Abandon.
    m_file = nullptr;
    if (!ok) {
        error = SystemError();
        m_out.Abandon();
        return false;
    }
    return m_out.Commit(error);
}

void AviWriter::Abandon() {
    m_file = nullptr;
    m_out.Abandon();
}
