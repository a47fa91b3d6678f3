#include "pictureheader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// Sequential reads and skips over a file, with its length known, so that a
// skip past the end is seen without seeking there.
class HeaderReader {
public:
    explicit HeaderReader(const std::string& path) : m_file(std::fopen(path.c_str(), "rbe")) {
        if (!m_file || std::fseek(m_file.get(), 0, SEEK_END) != 0) return;
        const long length = std::ftell(m_file.get());
        if (length < 0 || std::fseek(m_file.get(), 0, SEEK_SET) != 0) return;
        m_length = static_cast<uint64_t>(length);
        m_open = true;
    }
    bool Read(void* out, size_t n) {
        if (!m_open || m_position + n > m_length || std::fread(out, 1, n, m_file.get()) != n) return false;
        m_position += n;
        return true;
    }
    bool Byte(uint8_t& b) { return Read(&b, 1); }
    // Moves n bytes on; false when that passes the end of the file.
    bool Skip(uint64_t n) {
        if (!m_open || n > m_length - m_position) return false;
        m_position += n;
        return std::fseek(m_file.get(), static_cast<long>(m_position), SEEK_SET) == 0;
    }
    uint64_t Position() const { return m_position; }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
    uint64_t m_length = 0;
    uint64_t m_position = 0;
    bool m_open = false;
};

uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// An IFF form of type ILBM or PBM: chunks of a 4-byte id, a big-endian
// length and the data padded to an even length, up to the BODY, which is
// decoded at the size of the BMHD before it. FreeImage goes on reading
// chunks until it meets the BODY, also past the end of the file (where it
// never stops), whatever the form's own length says.
bool ReadIff(HeaderReader& in, std::vector<DeclaredSize>& sizes) {
    uint8_t form[12];
    if (!in.Read(form, sizeof form) || std::memcmp(form, "FORM", 4) != 0) return false;
    if (std::memcmp(form + 8, "ILBM", 4) != 0 && std::memcmp(form + 8, "PBM ", 4) != 0) return false;
    for (;;) {
        uint8_t chunk[8];
        if (!in.Read(chunk, sizeof chunk)) return false;
        if (std::memcmp(chunk, "BODY", 4) == 0) return !sizes.empty();
        const uint32_t length = Be32(chunk + 4);
        uint64_t rest = uint64_t(length) + (length & 1);
        if (std::memcmp(chunk, "BMHD", 4) == 0) {
            uint8_t size[4];
            if (length < 20 || !in.Read(size, sizeof size)) return false;
            sizes.push_back({Be16(size), Be16(size + 2)});
            rest -= sizeof size;
        }
        if (!in.Skip(rest)) return false;
    }
}

// A WBMP multi-byte integer: 7 bits a byte, most significant first, the top
// bit set on every byte but the last. FreeImage keeps the low 16 bits.
bool MultiByte(HeaderReader& in, uint32_t& value) {
    value = 0;
    uint8_t b = 0;
    do {
        if (!in.Byte(b)) return false;
        value = value << 7 | (b & 0x7f);
    } while (b & 0x80);
    value &= 0xffff;
    return true;
}

// WBMP: type 0 (the only one there is), a fixed header byte, width, height.
// A type 0 file has no extension headers; FreeImage misreads them.
bool ReadWbmp(HeaderReader& in, std::vector<DeclaredSize>& sizes) {
    uint32_t type = 0, width = 0, height = 0;
    uint8_t fixed = 0;
    if (!MultiByte(in, type) || type != 0 || !in.Byte(fixed) || (fixed & 0x80) != 0) return false;
    if (!MultiByte(in, width) || !MultiByte(in, height)) return false;
    sizes.push_back({width, height});
    return true;
}

// SGI: big-endian magic 474, storage, bytes a channel, dimension, x size,
// y size; a picture of one or no dimension is one row high.
bool ReadSgi(HeaderReader& in, std::vector<DeclaredSize>& sizes) {
    uint8_t h[10];
    if (!in.Read(h, sizeof h) || Be16(h) != 474) return false;
    sizes.push_back({Be16(h + 6), Be16(h + 4) < 2 ? 1 : Be16(h + 8)});
    return true;
}

// DDS: "DDS ", then the surface description: its size, flags, height and
// width as little-endian words. FreeImage checks neither the magic nor the
// first two words.
bool ReadDds(HeaderReader& in, std::vector<DeclaredSize>& sizes) {
    uint8_t h[20];
    if (!in.Read(h, sizeof h)) return false;
    sizes.push_back({Le32(h + 16), Le32(h + 12)});
    return true;
}

// A JPEG 2000 codestream: SOC, then SIZ with the reference grid's size and
// the image's offset on it, which openjpeg decodes whole (every component at
// four bytes a sample) before FreeImage makes the picture.
bool ReadCodestream(HeaderReader& in, std::vector<DeclaredSize>& sizes) {
    uint8_t h[24];
    if (!in.Read(h, sizeof h) || Be16(h) != 0xff4f || Be16(h + 2) != 0xff51) return false;
    const uint32_t width = Be32(h + 8), height = Be32(h + 12), left = Be32(h + 16), top = Be32(h + 20);
    if (left >= width || top >= height) return false;
    sizes.push_back({width - left, height - top});
    return true;
}

// JP2: boxes of a big-endian length (1: a 64-bit length follows; 0: to the
// end of the file) and a type, up to the codestream box.
bool ReadJp2(HeaderReader& in, std::vector<DeclaredSize>& sizes) {
    for (;;) {
        uint8_t box[8];
        if (!in.Read(box, sizeof box)) return false;
        if (std::memcmp(box + 4, "jp2c", 4) == 0) return ReadCodestream(in, sizes);
        uint64_t length = Be32(box), head = sizeof box;
        if (length == 1) {
            uint8_t wide[8];
            if (!in.Read(wide, sizeof wide)) return false;
            length = uint64_t(Be32(wide)) << 32 | Be32(wide + 4);
            head += sizeof wide;
        }
        if (length < head || !in.Skip(length - head)) return false;
    }
}

// MNG: the signature, then PNG-style chunks (length, type, data, CRC). Each
// embedded PNG or JNG picture is decoded at the size of its IHDR or JHDR.
bool ReadMng(HeaderReader& in, std::vector<DeclaredSize>& sizes) {
    static const uint8_t kSignature[8] = {0x8a, 'M', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    uint8_t signature[8];
    if (!in.Read(signature, sizeof signature) || std::memcmp(signature, kSignature, sizeof signature) != 0)
        return false;
    uint8_t chunk[8];
    while (in.Read(chunk, sizeof chunk) && std::memcmp(chunk + 4, "MEND", 4) != 0) {
        uint64_t rest = uint64_t(Be32(chunk)) + 4;  // the data and the CRC
        if (std::memcmp(chunk + 4, "IHDR", 4) == 0 || std::memcmp(chunk + 4, "JHDR", 4) == 0) {
            uint8_t size[8];
            if (rest < 4 + sizeof size || !in.Read(size, sizeof size)) break;
            sizes.push_back({Be32(size), Be32(size + 4)});
            rest -= sizeof size;
        }
        if (!in.Skip(rest)) break;
    }
    return !sizes.empty();
}


// ---- XBM: C text. Lines of "#define <name>_width <n>" and "_height"
// (FreeImage takes the last of each, and passes over any other line) up to
// the first line that starts with "static", the array's declaration; then
// its values, width rounded up to bytes (to 16-bit words for "short") times
// height of them. FreeImage reads the values from the line after the
// declaration on and never stops when they run out, so the declaration line
// must end at its "{" and the values must be plain numbers between commas,
// as many as the size needs, before the closing brace.

constexpr size_t kMaxXbmHeaderLine = 200;

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLineBlank(char c) { return c == ' ' || c == '\t'; }

// One line without its end; false at the end of the file, or for a line
// longer than any header line of an XBM.
bool XbmLine(HeaderReader& in, std::string& line) {
    line.clear();
    uint8_t c = 0;
    if (!in.Byte(c)) return false;
    while (c != '\n') {
        if (line.size() == kMaxXbmHeaderLine) return false;
        line.push_back(static_cast<char>(c));
        if (!in.Byte(c)) break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The words of a line, between spaces and tabs.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsLineBlank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !IsLineBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// A side as the define gives it: 1 to 999999999, in decimal digits only.
bool XbmSide(std::string_view word, int64_t& side) {
    if (word.empty() || word.size() > 9) return false;
    side = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        side = side * 10 + (c - '0');
    }
    return side > 0;
}

// "static [unsigned] char|short <name>[] = [{]": whether the values are
// 16-bit words and whether the brace is on this line.
bool XbmDeclaration(std::string_view line, bool& words, bool& brace) {
    // Spaces around the brackets, the sign and the brace are optional: split them off.
    std::string spaced;
    for (char c : line) {
        if (c == '[' || c == ']' || c == '=' || c == '{') {
            spaced += ' ';
            spaced += c;
            spaced += ' ';
        } else {
            spaced += c;
        }
    }
    const std::vector<std::string_view> w = Words(spaced);
    size_t i = 0;
    if (w.size() < 6 || w[i++] != "static") return false;
    if (w[i] == "unsigned") ++i;
    if (w[i] != "char" && !(w[i] == "short" && i == 1)) return false;
    words = w[i++] == "short";
    if (i + 4 > w.size() || w[i + 1] != "[") return false;
    i += 2;
    if (w[i] != "]") {
        for (char c : w[i])
            if (c < '0' || c > '9') return false;
        ++i;
    }
    if (i + 2 > w.size() || w[i] != "]" || w[i + 1] != "=") return false;
    i += 2;
    brace = i < w.size() && w[i] == "{";
    return i + (brace ? 1 : 0) == w.size();
}

// The next byte that is not white space; false at the end of the file.
bool NextNonBlank(HeaderReader& in, uint8_t& c) {
    do {
        if (!in.Byte(c)) return false;
    } while (IsBlank(c));
    return true;
}

int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The values after the opening brace up to the closing one: numbers in hex
// ("0x" or "0X") or decimal, at most `largest`, each two apart by a comma
// (one may follow the last). False when they are fewer than `needed`.
bool XbmValues(HeaderReader& in, uint64_t needed, uint32_t largest) {
    uint64_t count = 0;
    bool valueNext = true;  // at the start or after a comma
    uint8_t c = 0;
    if (!NextNonBlank(in, c)) return false;
    for (;;) {
        if (c == '}') return count >= needed;
        if (c == ',') {
            if (valueNext) return false;
            valueNext = true;
            if (!NextNonBlank(in, c)) return false;
            continue;
        }
        if (!valueNext || HexDigit(c) < 0 || c > '9') return false;
        uint32_t value = 0, base = 10;
        bool digits = true;
        if (c == '0') {
            if (!in.Byte(c)) return false;
            if (c == 'x' || c == 'X') {
                base = 16;
                digits = false;
                if (!in.Byte(c)) return false;
            }
        } else {
            value = c - '0';
            if (!in.Byte(c)) return false;
        }
        for (int d; (d = HexDigit(c)) >= 0 && d < int(base); digits = true) {
            value = value * base + uint32_t(d);
            if (value > largest) return false;
            if (!in.Byte(c)) return false;
        }
        if (!digits || !(IsBlank(c) || c == ',' || c == '}')) return false;
        ++count;
        valueNext = false;
        if (IsBlank(c) && !NextNonBlank(in, c)) return false;
    }
}

bool ReadXbm(HeaderReader& in, std::vector<DeclaredSize>& sizes) {
    int64_t width = 0, height = 0;
    std::string line;
    bool words = false, brace = false;
    for (;;) {
        if (!XbmLine(in, line)) return false;
        if (line.rfind("static", 0) == 0) {
            if (!XbmDeclaration(line, words, brace)) return false;
            break;
        }
        const std::vector<std::string_view> w = Words(line);
        if (w.empty() || w[0] != "#define" || w.size() < 2) continue;
        int64_t* side = EndsWith(w[1], "width") ? &width : EndsWith(w[1], "height") ? &height : nullptr;
        if (side && (w.size() != 3 || !XbmSide(w[2], *side))) return false;
    }
    if (width == 0 || height == 0) return false;
    uint8_t c = 0;
    if (!brace && (!NextNonBlank(in, c) || c != '{')) return false;
    const int64_t bits = words ? 16 : 8;
    if (!XbmValues(in, uint64_t((width + bits - 1) / bits) * uint64_t(height), words ? 0xffff : 0xff)) return false;
    sizes.push_back({width, height});
    return true;
}

// ---- PSD and PSB: the header (signature, version 1 or 2, channels,
// height, width, depth, colour mode), then three sections of a length and
// their data (colour mode data, image resources, layers and masks: the last
// with an eight-byte length in a PSB), then the merged picture: its
// compression word and, for every channel's rows, the rows raw or packed.
// FreeImage decodes packed rows without looking at where they end, and reads
// past the end of a cut file: every section must lie within the file, and
// every packed row must unpack to exactly one row within its own count.

// Unpacks one PackBits row of `count` bytes; true when it gives exactly
// `rowBytes` bytes, no run reaching beyond them.
bool PackedRow(HeaderReader& in, uint32_t count, uint64_t rowBytes) {
    uint64_t out = 0;
    while (count > 0) {
        uint8_t head = 0;
        if (!in.Byte(head)) return false;
        --count;
        if (head == 0x80) continue;  // no operation
        if (head < 0x80) {
            const uint32_t literal = head + 1u;
            if (literal > count || out + literal > rowBytes || !in.Skip(literal)) return false;
            count -= literal;
            out += literal;
        } else {
            if (count < 1 || out + (257u - head) > rowBytes || !in.Skip(1)) return false;
            --count;
            out += 257u - head;
        }
    }
    return out == rowBytes;
}

bool ReadPsd(HeaderReader& in, const std::string& path, std::vector<DeclaredSize>& sizes) {
    uint8_t h[26];
    if (!in.Read(h, sizeof h) || std::memcmp(h, "8BPS", 4) != 0) return false;
    const uint32_t version = Be16(h + 4), channels = Be16(h + 12), depth = Be16(h + 22);
    const uint32_t height = Be32(h + 14), width = Be32(h + 18);
    if ((version != 1 && version != 2) || channels < 1 || channels > 56) return false;
    if (depth != 1 && depth != 8 && depth != 16 && depth != 32) return false;
    for (int section = 0; section < 3; ++section) {
        uint8_t length[8] = {};
        const bool wide = section == 2 && version == 2;
        if (!in.Read(length, wide ? 8 : 4)) return false;
        const uint64_t n = wide ? uint64_t(Be32(length)) << 32 | Be32(length + 4) : Be32(length);
        if (!in.Skip(n)) return false;
    }
    uint8_t word[2];
    if (!in.Read(word, sizeof word)) return false;
    const uint32_t compression = Be16(word);
    const uint64_t rowBytes = (uint64_t(width) * depth + 7) / 8;
    const uint64_t rows = uint64_t(channels) * height;
    if (compression == 0) {
        if (!in.Skip(rowBytes * rows)) return false;
    } else if (compression == 1) {
        // The counts of every row first (two bytes each, four in a PSB), then
        // the rows, read side by side through a second reader.
        const size_t countBytes = version == 2 ? 4 : 2;
        HeaderReader packed(path);
        if (!packed.Skip(in.Position()) || !packed.Skip(rows * countBytes)) return false;
        for (uint64_t r = 0; r < rows; ++r) {
            uint8_t c[4];
            if (!in.Read(c, countBytes) || !PackedRow(packed, countBytes == 4 ? Be32(c) : Be16(c), rowBytes))
                return false;
        }
    } else if (compression != 2 && compression != 3) {
        return false;
    }
    sizes.push_back({width, height});
    return true;
}

// Koala: a C64 multicolour picture of 320 x 200, 10001 bytes (bit map,
// screen and colour memory, background) after an optional load address.
// FreeImage takes the bytes of a shorter file from memory it never wrote.
bool ReadKoala(HeaderReader& in, std::vector<DeclaredSize>& sizes) {
    if (!in.Skip(10001)) return false;
    sizes.push_back({320, 200});
    return true;
}

uint32_t Le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }

// ---- Targa: an 18-byte header (the id's length, colour map type, image
// type, the map's first entry, length and entry size, origin, width,
// height, bits a pixel, descriptor), the id, the map, then the pixels, raw
// or (types 9, 10 and 11) in packets: a head byte whose top bit marks a run
// of one pixel repeated, else as many raw pixels, 1 + its low seven bits.
// FreeImage writes packets past the end of the picture: the packets must
// make exactly width x height pixels, each within them, and be in the file.
bool ReadTarga(HeaderReader& in, std::vector<DeclaredSize>& sizes) {
    uint8_t h[18];
    if (!in.Read(h, sizeof h)) return false;
    const uint32_t type = h[2], mapEntries = Le16(h + 5), mapBits = h[7];
    const uint32_t width = Le16(h + 12), height = Le16(h + 14), bits = h[16];
    const uint64_t mapBytes = h[1] ? uint64_t(mapEntries) * ((mapBits + 7) / 8) : 0;
    if (!in.Skip(h[0]) || !in.Skip(mapBytes)) return false;
    if (type == 9 || type == 10 || type == 11) {
        const uint64_t pixelBytes = (bits + 7) / 8;
        if (pixelBytes == 0 || pixelBytes > 4) return false;
        const uint64_t pixels = uint64_t(width) * height;
        for (uint64_t done = 0; done < pixels;) {
            uint8_t head = 0;
            if (!in.Byte(head)) return false;
            const uint64_t count = (head & 0x7f) + 1u;
            if (count > pixels - done || !in.Skip(head & 0x80 ? pixelBytes : count * pixelBytes)) return false;
            done += count;
        }
    }
    sizes.push_back({width, height});
    return true;
}

// ---- ICO and CUR: a directory (reserved, type 1 or 2, count) of 16-byte
// entries (width and height, 0 for 256, colours, reserved, planes, bits,
// the image's length and offset); each image a PNG file or a bitmap header
// over the colour rows and the mask rows, twice the icon's height in all.
// FreeImage trusts the bitmap header's bits and sizes: they must be one of
// the bitmap depths, uncompressed, of the entry's size, and the table and
// the rows must lie within the image.
bool ReadIcon(HeaderReader& in, const std::string& path, std::vector<DeclaredSize>& sizes) {
    uint8_t dir[6];
    if (!in.Read(dir, sizeof dir) || Le16(dir) != 0 || (Le16(dir + 2) != 1 && Le16(dir + 2) != 2)) return false;
    const uint32_t count = Le16(dir + 4);
    if (count == 0) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t e[16];
        if (!in.Read(e, sizeof e)) return false;
        const uint32_t width = e[0] ? e[0] : 256, height = e[1] ? e[1] : 256;
        const uint64_t length = Le32(e + 8), offset = Le32(e + 12);
        HeaderReader image(path);
        uint8_t b[40];
        if (length < 8 || !image.Skip(offset) || !image.Read(b, 8)) return false;
        static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
        if (std::memcmp(b, kPng, 8) == 0) {
            if (!image.Skip(length - 8)) return false;
            sizes.push_back({width, height});
            continue;
        }
        if (length < 40 || !image.Read(b + 8, 32)) return false;
        const uint64_t headerBytes = Le32(b), bmWidth = Le32(b + 4), bmHeight = Le32(b + 8);
        const uint32_t depth = Le16(b + 14), compression = Le32(b + 16), used = Le32(b + 32);
        if (headerBytes < 40 || bmWidth != width || bmHeight != 2 * uint64_t(height) || compression != 0) return false;
        if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
        const uint64_t colours = depth <= 8 ? (used ? used : 1u << depth) : 0;
        if (colours > 256) return false;
        const uint64_t colourRow = (uint64_t(width) * depth + 31) / 32 * 4, maskRow = (uint64_t(width) + 31) / 32 * 4;
        const uint64_t needed = headerBytes + colours * 4 + (colourRow + maskRow) * height;
        if (needed > length || !image.Skip(length - 40)) return false;
        sizes.push_back({width, height});
    }
    return true;
}

}  // namespace

bool ReadDeclaredSizes(HeaderFormat format, const std::string& path, std::vector<DeclaredSize>& sizes) {
    sizes.clear();
    HeaderReader in(path);
    bool ok = false;
    switch (format) {
        case HeaderFormat::Iff: ok = ReadIff(in, sizes); break;
        case HeaderFormat::Wbmp: ok = ReadWbmp(in, sizes); break;
        case HeaderFormat::Sgi: ok = ReadSgi(in, sizes); break;
        case HeaderFormat::Dds: ok = ReadDds(in, sizes); break;
        case HeaderFormat::J2k: ok = ReadCodestream(in, sizes); break;
        case HeaderFormat::Jp2: ok = ReadJp2(in, sizes); break;
        case HeaderFormat::Mng: ok = ReadMng(in, sizes); break;
        case HeaderFormat::Xbm: ok = ReadXbm(in, sizes); break;
        case HeaderFormat::Psd: ok = ReadPsd(in, path, sizes); break;
        case HeaderFormat::Koala: ok = ReadKoala(in, sizes); break;
        case HeaderFormat::Targa: ok = ReadTarga(in, sizes); break;
        case HeaderFormat::Icon: ok = ReadIcon(in, path, sizes); break;
    }
    if (!ok) sizes.clear();
    return ok;
}
