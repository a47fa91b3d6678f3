/*
 * Decodes the first image of a GIF byte stream into packed RGB, and encodes colour-index pictures
 * as single-image GIF87a files. Reading runs from GIFRead over a GifByteStream, which is a file or
 * memory. It reads the header, the screen descriptor and the global table, skips extensions up to
 * the first image descriptor, checks that image's size, and lets LzwDecoder write its pixels
 * through the chosen colour table. Writing runs the other way: EncodeGif lays out the header,
 * table and descriptor around the sub-blocks that LzwEncoder produces. WriteGif then hands the
 * bytes to WriteFileAtomically. Both sides leave their error text in the reader's m_errorText.
 */
#include "gifreader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "atomicfile.h"
#include "imagestore.h"
#include "parallel.h"

size_t GifMemoryStream::Read(uint8_t* dst, size_t n) {
    // m_pos never passes the span's size, so the subtraction cannot wrap; at the end k is 0, and a
    // return of 0 is what callers take as the end of the stream.
    const size_t k = std::min(n, m_bytes.size() - m_pos);
    if (k) std::memcpy(dst, m_bytes.data() + m_pos, k);
    m_pos += k;
    return k;
}

namespace {

// Owns the FILE it is given: the destructor closes it, so whoever opened it must not close it
// again.
class GifFileStream : public GifByteStream {
public:
    explicit GifFileStream(std::FILE* f) : m_file(f) {}
    ~GifFileStream() override { std::fclose(m_file); }
    size_t Read(uint8_t* dst, size_t n) override { return std::fread(dst, 1, n, m_file); }

private:
    std::FILE* m_file;
};

// GIF codes are at most 12 bits wide, so the decoder's and encoder's tables have one slot per
// possible code, 4096.
constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;  // 4096 codes

// One byte, or -1 at the end of the stream.
int GetByte(GifByteStream& in) {
    uint8_t b;
    return in.Read(&b, 1) == 1 ? b : -1;
}

// Low byte first, as GIF stores its 16-bit fields.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// 256 colours; entries past the file's table stay black.
struct ColourTable {
    uint8_t rgb[256][3] = {};
};

// entries comes from a 3-bit size field, 2 to 256, so n never passes the 768-byte buffer; on a
// short read the table is left untouched, otherwise it is reset first so entries past n stay
// black.
bool ReadColourTable(GifByteStream& in, int entries, ColourTable& table) {
    uint8_t bytes[256 * 3];
    const size_t n = static_cast<size_t>(entries) * 3;
    if (in.Read(bytes, n) != n) return false;
    table = ColourTable{};
    std::memcpy(table.rgb, bytes, n);
    return true;
}

// The LZW decoder of one image's data.
class LzwDecoder {
public:
    // The stream and colour table are held by reference and out must have room for width * height
    // * 3 bytes; all three must outlive Decode.
    LzwDecoder(GifByteStream& in, const ColourTable& colours, uint8_t* out, int width, int height, bool interlaced)
        : m_in(in), m_colours(colours), m_out(out), m_width(width), m_height(height), m_interlaced(interlaced) {}

    // False when the code size byte is missing or above 11; otherwise the
    // picture is decoded as far as the data reaches.
    bool Decode() {
        const int m = GetByte(m_in);
        // Above 11 the first code width, m + 1, would already pass the 12-bit limit.
        if (m < 0 || m > 11) return false;
        const size_t total = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
        // Pixels the data never reaches keep colour index 0: an interlaced
        // picture is filled first, a sequential one after its data from
        // where the data ended.
        if (m_interlaced) FillPixels(0);

        // For example m = 8 gives clear 256, end 257, the first free entry 258 and 9-bit codes.
        const int clear = 1 << m;
        const int end = clear + 1;
        int width = m + 1;
        int nextFree = clear + 2;
        int prev = -1;
        size_t written = 0;
        // Stops once every pixel is written, so surplus image data is never read.
        while (written < total) {
            const int code = ReadCode(width);
            if (code < 0 || code == end) break;
            if (code == clear) {
                width = m + 1;
                nextFree = clear + 2;
                prev = -1;
                continue;
            }
            // A code not yet in the table, or a table code with no string
            // before it, cannot be decoded: the image data ends there.
            if (code > nextFree || (prev < 0 && code > end)) break;

            // The string is stacked last index first. A code equal to the next
            // free entry is the previous string followed by its own first
            // index, which takes the bottom slot.
            const bool pending = code == nextFree;
            // Worked case: if prev is 258, the string "1 1", and code is 259, the next free entry,
            // then the chain of 258 stacks 1 above the slot, first is 1 and goes on top, the
            // bottom slot also gets 1, and "1 1 1" comes out.
            int sp = pending ? 1 : 0;
            int cur = pending ? prev : code;
            // The sp bound keeps the walk inside m_stack; the one extra slot there takes first
            // after a full chain.
            while (cur > end && sp < kTableSize) {  // each prefix is a lower code
                m_stack[sp++] = m_suffix[cur];
                cur = m_prefix[cur];
            }
            const uint16_t first = static_cast<uint16_t>(cur);
            m_stack[sp++] = first;
            if (pending) m_stack[0] = first;
            // Indices beyond the last pixel are dropped.
            while (sp > 0 && written < total) {
                Put(m_stack[--sp]);
                ++written;
            }
            // No entry is added for the first code after a clear, since it has no previous string;
            // at 4096 entries the table stops growing and codes stay 12 bits until a clear.
            if (prev >= 0 && nextFree < kTableSize) {
                m_prefix[nextFree] = static_cast<uint16_t>(prev);
                m_suffix[nextFree] = first;
                ++nextFree;
                // The width grows as soon as the next free entry needs another bit: with 9 bits,
                // adding entry 511 makes nextFree 512, and the next code is read with 10 bits.
                if (nextFree >= (1 << width) && width < kMaxCodeBits) ++width;
            }
            prev = code;
        }
        // When the data covered every pixel, written equals the total and FillPixels returns at
        // once.
        if (!m_interlaced) FillPixels(written);
        return true;
    }

private:
    // Pixels from index `from` to the end get colour index 0, at the speed of
    // writing memory: a row of that colour is built once and copied, the
    // rows split over bands.
    void FillPixels(size_t from) {
        const size_t rowBytes = static_cast<size_t>(m_width) * 3;
        // Example: width 10 and from 25 give firstRow 2 and inRow 15, so bytes 15 to 29 of row 2
        // are set here and rows 3 onward by the bands below.
        const size_t firstRow = from / static_cast<size_t>(m_width);
        if (firstRow >= static_cast<size_t>(m_height)) return;
        const uint8_t* c = m_colours.rgb[0];
        std::vector<uint8_t> row(rowBytes);
        for (size_t i = 0; i < rowBytes; i += 3) std::memcpy(row.data() + i, c, 3);
        const size_t inRow = (from % static_cast<size_t>(m_width)) * 3;
        std::memcpy(m_out + firstRow * rowBytes + inRow, row.data(), rowBytes - inRow);
        // With equal channels, one memset over the band gives the same bytes as copying the row.
        const bool flat = c[0] == c[1] && c[1] == c[2];
        uint8_t* out = m_out;
        // The bands count rows after firstRow, so begin and end are offsets from row firstRow + 1.
        const int32_t rows = m_height - static_cast<int32_t>(firstRow) - 1;
        ForEachBand(rows, RowsPerBand(static_cast<int64_t>(rowBytes)), [&](int32_t begin, int32_t end) {
            uint8_t* dst = out + (firstRow + 1 + static_cast<size_t>(begin)) * rowBytes;
            const size_t n = static_cast<size_t>(end - begin);
            if (flat) {
                std::memset(dst, c[0], n * rowBytes);
                return;
            }
            for (size_t y = 0; y < n; ++y) std::memcpy(dst + y * rowBytes, row.data(), rowBytes);
        });
    }

    // The next byte of the data sub-blocks, or -1 where the data ends.
    int DataByte() {
        if (m_ended) return -1;
        if (m_blockLeft == 0) {
            const int len = GetByte(m_in);
            // A zero length byte is the sub-block terminator. After it, or after any short read,
            // m_ended stays set, so the decoder never reads past the image data.
            if (len <= 0) {
                m_ended = true;
                return -1;
            }
            m_blockLeft = len;
        }
        const int b = GetByte(m_in);
        if (b < 0) {
            m_ended = true;
            return -1;
        }
        --m_blockLeft;
        return b;
    }

    // Bits are taken low-order first: with 9-bit codes, the first code is byte 0 plus the low bit
    // of byte 1, and the other 7 bits of byte 1 start the next code. The result is -1 when the
    // data ends before a whole code.
    int ReadCode(int bits) {
        while (m_bitCount < bits) {
            const int b = DataByte();
            if (b < 0) return -1;
            m_bitBuffer |= static_cast<uint32_t>(b) << m_bitCount;
            m_bitCount += 8;
        }
        const int code = static_cast<int>(m_bitBuffer & ((1u << bits) - 1));
        m_bitBuffer >>= bits;
        m_bitCount -= bits;
        return code;
    }

    // Writes the colour of index i at the current position and moves on.
    void Put(int i) {
        static const uint8_t kBlack[3] = {0, 0, 0};
        // Once the last row, or the last interlace pass, is done, further pixels are ignored.
        if (m_row >= m_height) return;
        // Indices of 256 or more can come from code sizes above 8.
        const uint8_t* c = i < 256 ? m_colours.rgb[i] : kBlack;
        std::memcpy(m_out + (static_cast<size_t>(m_row) * static_cast<size_t>(m_width) + static_cast<size_t>(m_x)) * 3,
                    c, 3);
        if (++m_x < m_width) return;
        m_x = 0;
        if (!m_interlaced) {
            ++m_row;
            return;
        }
        // For a 3-row picture, rows are written in the order 0 (pass 0), 2 (pass 2, since pass 1
        // starts at row 4), then 1 (pass 3); the next step leaves m_row at 3 and Put drops the
        // rest.
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        m_row += kStep[m_pass];
        // A pass whose first row lies beyond the picture is skipped.
        while (m_row >= m_height && m_pass < 3) m_row = kStart[++m_pass];
    }

    GifByteStream& m_in;
    const ColourTable& m_colours;
    uint8_t* m_out;
    int m_width, m_height;
    bool m_interlaced;
    // The write position: column, row and interlace pass, where m_pass indexes kStart and kStep.
    int m_x = 0, m_row = 0, m_pass = 0;
    int m_blockLeft = 0;
    bool m_ended = false;
    uint32_t m_bitBuffer = 0;
    int m_bitCount = 0;
    // Entry i is the string of entry m_prefix[i] followed by index m_suffix[i]; only entries from
    // clear + 2 up to nextFree - 1 are read.
    uint16_t m_prefix[kTableSize] = {};
    uint16_t m_suffix[kTableSize] = {};
    uint16_t m_stack[kTableSize + 1] = {};
};

}  // namespace

ZeroedBlock CGifReader::GIFRead(const std::string& path, int32_t& width, int32_t& height) {
    // On every failure the message goes to m_errorText and the result is empty; width and height
    // are set only on success.
    if (path.empty()) {
        m_errorText = "No Name Given";
        return nullptr;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        m_errorText = "Cant open GIF :\n" + path;
        return nullptr;
    }
    GifFileStream in(f);  // closes the file on every way out
    return GIFRead(in, path, width, height);
}

ZeroedBlock CGifReader::GIFRead(GifByteStream& in, const std::string& name, int32_t& width, int32_t& height) {
    // Three signature bytes, then three version bytes.
    uint8_t magic[6];
    if (in.Read(magic, 6) != 6) {
        m_errorText = "Error reading GIF Magic #\n" + name;
        return nullptr;
    }
    if (std::memcmp(magic, "GIF", 3) != 0) {
        m_errorText = "Error, " + name + " is not a valid .GIF file";
        return nullptr;
    }
    if (std::memcmp(magic + 3, "87a", 3) != 0 && std::memcmp(magic + 3, "89a", 3) != 0) {
        m_errorText = "Error, Bad GIF Version number";
        return nullptr;
    }
    uint8_t screen[7];
    if (in.Read(screen, 7) != 7) {
        m_errorText = "Error, failed to GIF read screen descriptor.\nGiving up";
        return nullptr;
    }
    ColourTable global;
    // Bit 7 of the packed byte marks a global table, and its low three bits n give 2 << n entries,
    // so 7 means 256. Without a global table every entry stays black.
    if (screen[4] & 0x80) {
        if (!ReadColourTable(in, 2 << (screen[4] & 7), global)) {
            m_errorText = "Error reading GIF colormap";
            return nullptr;
        }
    }
    // An aspect byte of 49 means (49 + 15) / 64 = 1, a square pixel. Any other non-zero value only
    // leaves this message: reading goes on, and a later success still carries the text.
    if (screen[6] != 0 && screen[6] != 49) m_errorText = "Non-square pixels in GIF image.\nIgnoring that fact...";

    for (;;) {
        const int introducer = GetByte(in);
        if (introducer < 0) {
            m_errorText = "Unexpected EOF in GIF.\nGiving up";
            return nullptr;
        }
        // An extension is a label byte and then sub-blocks, each a length byte with that many
        // bytes, closed by a zero length.
        if (introducer == '!') {
            if (GetByte(in) < 0) {
                m_errorText = "Error on extension read.\nGiving up";
                return nullptr;
            }
            // Skip the data sub-blocks up to the terminator or the end of the file.
            uint8_t skip[255];
            for (int len; (len = GetByte(in)) > 0;)
                if (in.Read(skip, static_cast<size_t>(len)) != static_cast<size_t>(len)) break;
            continue;
        }
        // Any other byte is stepped over, the ';' trailer included, so a file with no image ends
        // in the EOF error above.
        if (introducer != ',') continue;

        uint8_t desc[9];
        if (in.Read(desc, 9) != 9) {
            m_errorText = "Error on dimension read\nGiving up";
            return nullptr;
        }
        // The descriptor holds left, top, width, height and flags. The position is ignored, and
        // the picture takes the image's own size, not the screen's.
        const int w = Le16(desc + 4);
        const int h = Le16(desc + 6);
        const uint8_t flags = desc[8];
        // The size goes through the image store's limits before anything is allocated.
        if (PlaneBytes(w, h) == 0) {
            m_errorText = "Error, GIF image size " + std::to_string(w) + " x " + std::to_string(h) +
                          " is not supported\nGiving up";
            return nullptr;
        }
        const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
        ZeroedBlock picture;
        // A size above the memory budget is never allocated and is reported as out of memory, the
        // same as a failed allocation.
        if (bytes <= MemoryBudget()) picture = MakeZeroedBlock(bytes);
        if (!picture) {
            m_errorText = "Out of Memory in GIFRead";
            return nullptr;
        }
        const bool local = (flags & 0x80) != 0;
        ColourTable localTable;
        // 1 << (n + 1) is the same count as the global table's 2 << n.
        if (local && !ReadColourTable(in, 1 << ((flags & 7) + 1), localTable)) {
            m_errorText = "Error reading GIF colormap\nGiving up";
            return nullptr;
        }
        // The decoder's tables are large; keep them off the stack.
        auto decoder = std::make_unique<LzwDecoder>(in, local ? localTable : global, picture.get(), w, h,
                                                    (flags & 0x40) != 0);
        // Decode fails only on a bad code size; damaged data after that still yields a picture.
        if (!decoder->Decode()) {
            m_errorText = local ? "Error reading GIF file\nLocalColorMap\nGiving up"
                                : "Error reading GIF file\nGIFScreen Colormap\nGiving up";
            return nullptr;
        }
        width = w;
        height = h;
        return picture;
    }
}

// ---------------------------------------------------------------------------
// Writer

namespace {

// Prime size of the open-addressed hash; every primary index (c << 4) ^ ent is below 4096, so it
// fits.
constexpr int kHashSize = 5003;

// LZW compression into data sub-blocks of at most 254 bytes.
class LzwEncoder {
public:
    explicit LzwEncoder(std::vector<uint8_t>& out) : m_out(out) { std::fill(std::begin(m_hash), std::end(m_hash), -1); }

    // count must be at least 1, since pixels[0] is read unchecked; EncodeGif's size check ensures
    // that. Example: pixels 1, 1, 1 store "1 1" as code 258 at slot 17 (key 4097) and emit 256, 1,
    // 258, 257.
    void Compress(const uint8_t* pixels, size_t count) {
        Output(kClear);
        int ent = pixels[0];
        for (size_t i = 1; i < count; ++i) {
            const int c = pixels[i];
            // The key packs (current string code, next index); since ent < 4096, distinct pairs
            // give distinct keys. -1 in m_hash marks an empty slot.
            const int32_t fcode = (c << kMaxCodeBits) + ent;
            int idx = (c << 4) ^ ent;
            if (m_hash[idx] == fcode) {
                ent = m_codes[idx];
                continue;
            }
            if (m_hash[idx] >= 0) {
                // The probe steps back by kHashSize - idx, wrapping round, until it finds the key
                // or an empty slot; on a miss idx is left at that empty slot, where the new entry
                // goes.
                const int disp = idx == 0 ? 1 : kHashSize - idx;
                bool found = false;
                do {
                    idx -= disp;
                    if (idx < 0) idx += kHashSize;
                    if (m_hash[idx] == fcode) {
                        ent = m_codes[idx];
                        found = true;
                        break;
                    }
                } while (m_hash[idx] >= 0);
                if (found) continue;
            }
            // The string can grow no further: its code goes out, string plus c becomes the next
            // code, and a new string starts at c.
            Output(ent);
            ent = c;
            if (m_freeEnt < kTableSize) {
                m_codes[idx] = static_cast<uint16_t>(m_freeEnt++);
                m_hash[idx] = fcode;
            } else {
                // The table is full: empty it and say so with a clear code.
                std::fill(std::begin(m_hash), std::end(m_hash), -1);
                m_freeEnt = kClear + 2;
                m_clearFlag = true;
                Output(kClear);
            }
        }
        Output(ent);
        Output(kEnd);
    }

private:
    static constexpr int kClear = 256;
    static constexpr int kEnd = 257;

    void Output(int code) {
        // Codes are packed low bits first, the order ReadCode takes them back.
        m_accum |= static_cast<uint32_t>(code) << m_curBits;
        m_curBits += m_bits;
        while (m_curBits >= 8) {
            Byte(static_cast<uint8_t>(m_accum & 0xFF));
            m_accum >>= 8;
            m_curBits -= 8;
        }
        // The code width changes right after the code that needs it.
        if (m_freeEnt > m_maxCode || m_clearFlag) {
            if (m_clearFlag) {
                m_bits = 9;
                m_maxCode = 511;
                m_clearFlag = false;
            } else {
                ++m_bits;
                m_maxCode = m_bits == kMaxCodeBits ? kTableSize : (1 << m_bits) - 1;
            }
        }
        if (code == kEnd) {
            // The leftover bits go out as one last byte whose unused high bits are zero, and the
            // partial block is flushed.
            while (m_curBits > 0) {
                Byte(static_cast<uint8_t>(m_accum & 0xFF));
                m_accum >>= 8;
                m_curBits -= 8;
            }
            FlushBlock();
        }
    }

    void Byte(uint8_t b) {
        m_block[m_blockFill++] = b;
        // Flushing at 254 keeps every sub-block's length byte at 254 or less.
        if (m_blockFill >= 254) FlushBlock();
    }

    void FlushBlock() {
        // An empty buffer writes nothing, because a zero length byte would end the image data.
        if (m_blockFill == 0) return;
        m_out.push_back(static_cast<uint8_t>(m_blockFill));
        m_out.insert(m_out.end(), m_block, m_block + m_blockFill);
        m_blockFill = 0;
    }

    std::vector<uint8_t>& m_out;
    int32_t m_hash[kHashSize];
    uint16_t m_codes[kHashSize] = {};
    int m_freeEnt = kClear + 2;
    int m_bits = 9;
    int m_maxCode = 511;
    bool m_clearFlag = false;
    uint32_t m_accum = 0;
    int m_curBits = 0;
    uint8_t m_block[256] = {};
    int m_blockFill = 0;
};

void Put16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    // v is 0 to 65535 here, so v / 256 is the high byte.
    out.push_back(static_cast<uint8_t>((v / 256) & 0xFF));
}

}  // namespace

std::vector<uint8_t> EncodeGif(const uint8_t* indices, int width, int height, int background,
                               const int32_t red[256], const int32_t green[256], const int32_t blue[256],
                               std::string& error) {
    error.clear();
    // GIF stores both sizes in 16 bits.
    if (width < 1 || height < 1 || width > 65535 || height > 65535) {
        error = "A GIF image is 1 to 65535 pixels wide and high; this one is " + std::to_string(width) + " x " +
                std::to_string(height) + ".";
        return {};
    }
    std::vector<uint8_t> out;
    try {
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        // Only a first capacity; the vector grows past it if the compressed data is larger.
        out.reserve(13 + 768 + 11 + count + count / 2 + 64);
        static const char kHeader[] = "GIF87a";
        out.insert(out.end(), kHeader, kHeader + 6);
        Put16(out, width);
        Put16(out, height);
        out.push_back(0xE7);  // global table of 256 entries, colour resolution bits 110
        out.push_back(static_cast<uint8_t>(background));
        out.push_back(0);  // aspect
        for (int i = 0; i < 256; ++i) {
            // Only the low byte of each channel value is kept.
            out.push_back(static_cast<uint8_t>(red[i]));
            out.push_back(static_cast<uint8_t>(green[i]));
            out.push_back(static_cast<uint8_t>(blue[i]));
        }
        out.push_back(',');
        // The image sits at 0,0 and covers the whole screen.
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, width);
        Put16(out, height);
        out.push_back(0);  // no local table, not interlaced
        // Code size 8 makes clear 256 and end 257, the values LzwEncoder uses.
        out.push_back(8);  // minimum code size
        auto encoder = std::make_unique<LzwEncoder>(out);
        encoder->Compress(indices, count);
        // A zero-length block ends the image data, and ';' ends the file.
        out.push_back(0);
        out.push_back(';');
    } catch (const std::bad_alloc&) {
        error = "Not enough memory.";
        return {};
    }
    return out;
}

bool CGifReader::WriteGif(const uint8_t* indices, const std::string& path, int width, int height, int background,
                          const int32_t red[256], const int32_t green[256], const int32_t blue[256]) {
    std::string error;
    const std::vector<uint8_t> bytes = EncodeGif(indices, width, height, background, red, green, blue, error);
    // A successful encode always holds at least the header, so an empty result means failure.
    if (bytes.empty()) {
        m_errorText = error;
        return false;
    }
    bool opened = false;
    if (!WriteFileAtomically(path, bytes, error, &opened)) {
        // opened chooses between the open and write messages.
        m_errorText = (opened ? "Write Error in GIF file\n" : "Can't open GIF for writing\n") + error;
        return false;
    }
    return true;
}
