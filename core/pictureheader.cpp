#include "pictureheader.h"

#include <cstdio>
#include <cstring>
#include <memory>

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
    }
    if (!ok) sizes.clear();
    return ok;
}
