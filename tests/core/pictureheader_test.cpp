// Pictures of the formats that FreeImage decodes whole (IFF/LBM, WBMP, SGI,
// DDS, J2K, JP2, MNG, XBM, Koala) or unpacks unchecked (PSD), hand-made a few
// hundred bytes at a time: honest files load at the size their header
// declares; a header that declares more than the store can hold, or a file
// that FreeImage would never finish reading or would read past its buffers,
// is refused before anything is decoded.
#include <FreeImage.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imagefile.h"
#include "imagestore.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::string TempPath(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("ve_pictureheader_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return (dir / name).string();
}

std::string Write(const std::string& name, const Bytes& b) {
    const std::string path = TempPath(name);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return path;
}

void Be16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void Be32(Bytes& b, uint32_t v) {
    Be16(b, v >> 16);
    Be16(b, v);
}
void Le32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Prefix(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

// ---- IFF: "FORM", length, type, then chunks padded to even lengths.

Bytes Chunk(const char* id, const Bytes& data, bool pad = true) {
    Bytes b(id, id + 4);
    Be32(b, static_cast<uint32_t>(data.size()));
    b = b + data;
    if (pad && data.size() % 2) b.push_back(0);
    return b;
}

Bytes Bmhd(uint32_t w, uint32_t h, uint8_t planes = 8) {
    Bytes d;
    Be16(d, w);
    Be16(d, h);
    Be32(d, 0);  // position
    d.insert(d.end(), {planes, 0, 0, 0});  // planes, masking, no compression, pad
    Be16(d, 0);  // transparent colour
    d.insert(d.end(), {10, 11});  // aspect
    Be16(d, w);
    Be16(d, h);
    return Chunk("BMHD", d);
}

Bytes Cmap() {
    Bytes d;
    for (int i = 0; i < 256; ++i) d.insert(d.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    return Chunk("CMAP", d);
}

// The pixels of an uncompressed w x h body: ILBM rows of one word-aligned
// line per plane, PBM rows of a byte a pixel padded to even.
Bytes Body(uint32_t w, uint32_t h, uint8_t planes, bool chunky) {
    const size_t row = chunky ? (w + 1) / 2 * 2 : (w + 15) / 16 * 2 * planes;
    Bytes d(row * h);
    for (size_t i = 0; i < d.size(); ++i) d[i] = uint8_t(i * 37);
    return Chunk("BODY", d);
}

Bytes Form(const char* type, const Bytes& chunks, int64_t length = -1) {
    Bytes b = {'F', 'O', 'R', 'M'};
    Be32(b, length >= 0 ? uint32_t(length) : uint32_t(chunks.size() + 4));
    b.insert(b.end(), type, type + 4);
    return b + chunks;
}

Bytes Iff(uint32_t w, uint32_t h, uint8_t planes = 8) {
    return Form("ILBM", Bmhd(w, h, planes) + (planes <= 8 ? Cmap() : Bytes{}) + Body(w, h, planes, false));
}

// ---- WBMP: type 0, a fixed header byte, width and height as multi-byte
// integers (7 bits a byte, the top bit on all but the last), one bit a pixel.

Bytes MultiByte(uint32_t v) {
    Bytes b = {uint8_t(v & 0x7f)};
    for (v >>= 7; v; v >>= 7) b.insert(b.begin(), uint8_t(0x80 | (v & 0x7f)));
    return b;
}

Bytes Wbmp(uint32_t w, uint32_t h, bool pixels = true) {
    Bytes b = MultiByte(0) + Bytes{0} + MultiByte(w) + MultiByte(h);
    if (pixels) b.resize(b.size() + (w + 7) / 8 * h, 0x5a);
    return b;
}

// ---- SGI: big-endian magic 474, storage, bytes a channel, dimension, x, y
// and z size, the rest of a 512-byte header, then the planes.

Bytes Sgi(uint32_t w, uint32_t h, uint32_t dimension = 3, uint32_t channels = 3, bool pixels = true) {
    Bytes b;
    Be16(b, 474);
    b.insert(b.end(), {0, 1});
    Be16(b, dimension);
    Be16(b, w);
    Be16(b, h);
    Be16(b, channels);
    b.resize(512, 0);
    if (pixels) b.resize(512 + size_t(w) * h * channels, 0x33);
    return b;
}

// ---- DDS: "DDS ", a 124-byte surface description (height, then width),
// uncompressed 32-bit pixels.

Bytes Dds(uint32_t w, uint32_t h, bool pixels = true) {
    Bytes b = {'D', 'D', 'S', ' '};
    for (uint32_t v : {124u, 0x100fu, h, w, w * 4, 0u, 0u}) Le32(b, v);
    b.resize(4 + 72, 0);
    for (uint32_t v : {32u, 0x41u, 0u, 32u, 0xff0000u, 0xff00u, 0xffu, 0xff000000u, 0x1000u}) Le32(b, v);
    b.resize(128, 0);
    if (pixels) b.resize(128 + size_t(w) * h * 4, 0x44);
    return b;
}

// A picture of w x h as FreeImage writes it, black or with a pattern.
Bytes SavedByFreeImage(FREE_IMAGE_FORMAT format, int w, int h, bool patterned = false) {
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    for (int y = 0; patterned && y < h; ++y)
        for (int x = 0; x < w * 3; ++x) FreeImage_GetScanLine(dib, y)[x] = uint8_t(x * y * 7);
    const std::string path = TempPath("saved_by_freeimage");
    // OpenEXR holds floating-point samples only.
    FIBITMAP* saved = format == FIF_EXR ? FreeImage_ConvertToRGBF(dib) : dib;
    EXPECT_TRUE(FreeImage_Save(format, saved, path.c_str(), 0));
    if (saved != dib) FreeImage_Unload(saved);
    FreeImage_Unload(dib);
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// ---- JPEG 2000: FreeImage's own J2K and JP2 files of w x h, their SIZ
// marker's grid size (and image offset) rewritten when `declared` is given.

Bytes Jpeg2000(FREE_IMAGE_FORMAT format, uint32_t declaredW = 0, uint32_t declaredH = 0, uint32_t left = 0) {
    Bytes b = SavedByFreeImage(format, 64, 48);
    if (declaredW == 0) return b;
    const uint8_t siz[4] = {0xff, 0x4f, 0xff, 0x51};
    const auto at = std::search(b.begin(), b.end(), siz, siz + 4);
    EXPECT_NE(at, b.end());
    Bytes fields;
    for (uint32_t v : {declaredW, declaredH, left, 0u}) Be32(fields, v);
    std::copy(fields.begin(), fields.end(), at + 8);
    // A JP2 file's image header box says the same, height first.
    const char ihdr[4] = {'i', 'h', 'd', 'r'};
    if (const auto box = std::search(b.begin(), b.end(), ihdr, ihdr + 4); box != b.end()) {
        Bytes size;
        for (uint32_t v : {declaredH, declaredW - left}) Be32(size, v);
        std::copy(size.begin(), size.end(), box + 4);
    }
    return b;
}

// ---- MNG: the signature, MHDR, then a PNG picture of w x h (its IHDR,
// one stored deflate block of black rows, IEND), then MEND.

uint32_t Crc32(const Bytes& b, size_t from) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = from; i < b.size(); ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

Bytes PngChunk(const char* type, const Bytes& data) {
    Bytes b;
    Be32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), type, type + 4);
    b = b + data;
    Be32(b, Crc32(b, 4));
    return b;
}

Bytes Mng(uint32_t w, uint32_t h, bool pixels = true) {
    Bytes b = {0x8a, 'M', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}, mhdr, ihdr;
    for (uint32_t v : {5u, 3u, 1u, 0u, 0u, 0u, 1u}) Be32(mhdr, v);
    Be32(ihdr, w);
    Be32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    const Bytes rows(pixels ? (size_t(w) * 3 + 1) * h : 1, 0);
    Bytes zlib = {0x78, 0x01, 0x01, uint8_t(rows.size()), uint8_t(rows.size() >> 8), uint8_t(~rows.size()),
                  uint8_t(~rows.size() >> 8)};
    zlib = zlib + rows;
    uint32_t a = 1, s = 0;
    for (uint8_t v : rows) a = (a + v) % 65521, s = (s + a) % 65521;
    Be32(zlib, s << 16 | a);
    return b + PngChunk("MHDR", mhdr) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", zlib) + PngChunk("IEND", {}) +
           PngChunk("MEND", {});
}

// ---- XBM: C text, the defines of the size, the array's declaration, then
// its values (a byte, or for "short" a 16-bit word, per 8 or 16 pixels of a
// row).

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string XbmHead(int w, int h, const char* type = "char") {
    return "#define a_width " + std::to_string(w) + "\n#define a_height " + std::to_string(h) + "\nstatic " + type +
           " a_bits[] = {\n";
}

Bytes Xbm(int w, int h, const std::string& values) { return Text(XbmHead(w, h) + values + "};\n"); }

// ---- PSD and PSB: the header, three sections of a length (eight bytes for
// a PSB's layers) and their data, then the merged picture, raw or with the
// packed length of every channel's rows before the rows.

Bytes Psd(uint32_t w, uint32_t h, uint32_t channels, uint32_t depth, const Bytes& rows, uint32_t compression,
          uint32_t version = 1, const Bytes& resources = {}) {
    Bytes b = {'8', 'B', 'P', 'S'};
    Be16(b, version);
    b.resize(b.size() + 6, 0);
    Be16(b, channels);
    Be32(b, h);
    Be32(b, w);
    Be16(b, depth);
    Be16(b, channels == 1 ? 1 : 3);  // grey or RGB
    Be32(b, 0);
    Be32(b, static_cast<uint32_t>(resources.size()));
    b = b + resources;
    if (version == 2) Be32(b, 0);
    Be32(b, 0);
    Be16(b, compression);
    return b + rows;
}

Bytes RawPsd(uint32_t w, uint32_t h, uint32_t channels = 3, uint32_t depth = 8, uint32_t version = 1) {
    Bytes rows((w * depth + 7) / 8 * h * channels);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 7);
    return Psd(w, h, channels, depth, rows, 0, version);
}

// Every one of the channels x h rows packed as `row`.
Bytes PackedPsd(uint32_t w, uint32_t h, const Bytes& row, uint32_t version = 1) {
    Bytes counts, data;
    for (uint32_t r = 0; r < 3 * h; ++r) {
        if (version == 2) Be16(counts, 0);
        Be16(counts, static_cast<uint32_t>(row.size()));
        data = data + row;
    }
    return Psd(w, h, 3, 8, counts + data, 1, version);
}

// ---- Targa: the 18-byte header (no id), a colour map of grey entries
// for type 9, then the pixels: raw, or packets of a head byte (top bit: a
// run of one pixel) and pixels; then the footer of version 2.

Bytes Tga(uint32_t w, uint32_t h, uint32_t type, uint32_t bits, const Bytes& pixels) {
    const bool mapped = type == 1 || type == 9;
    // A map of 256 entries of 24 bits from entry 0 when mapped.
    Bytes b = {0, uint8_t(mapped), uint8_t(type), 0, 0, 0, uint8_t(mapped), uint8_t(mapped ? 24 : 0), 0, 0, 0, 0};
    b.insert(b.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), uint8_t(bits), 0});
    for (int i = 0; mapped && i < 256; ++i) b.insert(b.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    const char footer[] = "TRUEVISION-XFILE.";
    return b + pixels + Bytes(8) + Bytes(footer, footer + sizeof footer);
}

// w x h pixels of `bytes` each as runs of one pixel at most 128 long.
Bytes Runs(uint32_t w, uint32_t h, uint32_t bytes) {
    Bytes b;
    for (uint32_t left = w * h; left > 0;) {
        const uint32_t n = std::min(left, 128u);
        b.push_back(uint8_t(0x80 | (n - 1)));
        b.resize(b.size() + bytes, uint8_t(left));
        left -= n;
    }
    return b;
}

// ---- PICT, version 2: the 512-byte preamble, the picture's size word and
// frame, the version and header opcodes, a clip region, then one picture
// opcode and the end.

void Rect(Bytes& b, uint32_t bottom, uint32_t right) {
    for (uint32_t v : {0u, 0u, bottom, right}) Be16(b, v);
}

Bytes Pict(uint32_t h, uint32_t w, const Bytes& picture, bool preamble = true) {
    Bytes b(preamble ? 512 : 0, 0);
    Be16(b, 0);
    Rect(b, h, w);
    for (uint32_t v : {0x0011u, 0x02ffu, 0x0c00u, 0xfffeu, 0u, 0x48u, 0u, 0x48u, 0u}) Be16(b, v);
    Rect(b, h, w);
    Be32(b, 0);
    for (uint32_t v : {0x001eu, 0x0001u, 10u}) Be16(b, v);
    Rect(b, h, w);
    b = b + picture;
    Be16(b, 0x00ff);
    return b;
}

// A 1-bit BitsRect opcode of h rows of `rowBytes` unpacked bytes.
Bytes BitsRect(uint32_t h, uint32_t w, uint32_t rowBytes) {
    Bytes b;
    Be16(b, 0x0090);
    Be16(b, rowBytes);
    for (int i = 0; i < 3; ++i) Rect(b, h, w);  // bounds, source, destination
    Be16(b, 0);
    b.resize(b.size() + size_t(h) * rowBytes, 0x55);
    if (b.size() % 2) b.push_back(0);
    return b;
}

// A 32-bit DirectBitsRect opcode of h x w pixels, as unpacked rows.
Bytes DirectBitsRect(uint32_t h, uint32_t w, uint32_t packType = 1) {
    Bytes b;
    Be16(b, 0x009a);
    Be32(b, 0xff);
    Be16(b, 0x8000 | (w * 4));
    Rect(b, h, w);
    for (uint32_t v : {0u, packType, 0u, 0u, 0x48u, 0u, 0x48u, 0u, 16u, 32u, 3u, 8u, 0u, 0u, 0u, 0u, 0u, 0u}) Be16(b, v);
    Rect(b, h, w);
    Rect(b, h, w);
    Be16(b, 0);
    b.resize(b.size() + size_t(h) * w * 4, 0x40);
    return b;
}

class DecodedWhole : public testing::Test {
protected:
    void TearDown() override { SetMemoryBudget(0); }

    // Loads the file and expects a refusal whose text holds `why`; the
    // picture it was given stays as it was.
    static void ExpectRefused(const std::string& path, const std::string& why) {
        Picture p;
        p.width = 99;
        std::string error;
        EXPECT_FALSE(LoadPictureFile(path, p, error)) << path;
        EXPECT_NE(error.find(why), std::string::npos) << path << ": " << error;
        EXPECT_EQ(p.width, 99);
        EXPECT_TRUE(p.pixels.empty());
    }
};

TEST_F(DecodedWhole, HonestFilesLoadAtTheirDeclaredSize) {
    Bytes note = Chunk("ANNO", {'a', 'b', 'c'});  // odd: padded to four
    const struct {
        const char* name;
        Bytes file;
        int32_t w, h;
    } cases[] = {
        {"plain.iff", Iff(5, 3), 5, 3},
        {"deep.lbm", Iff(7, 2, 24), 7, 2},
        {"noted.iff", Form("ILBM", note + Bmhd(5, 3) + Cmap() + note + Body(5, 3, 8, false)), 5, 3},
        {"chunky.iff", Form("PBM ", Bmhd(6, 4) + Cmap() + Body(6, 4, 8, true)), 6, 4},
        // The form's own length is not what ends the chunks.
        {"short_form.iff", Form("ILBM", Bmhd(5, 3) + Cmap() + Body(5, 3, 8, false), 20), 5, 3},
        {"plain.wbmp", Wbmp(9, 4), 9, 4},
        {"wide.wbmp", Wbmp(200, 3), 200, 3},
        {"plain.sgi", Sgi(5, 3), 5, 3},
        {"grey.sgi", Sgi(300, 2, 2, 1), 300, 2},
        {"row.sgi", Sgi(5, 7, 1, 1), 5, 1},  // one dimension: one row
        {"plain.dds", Dds(5, 3), 5, 3},
        {"plain.j2k", Jpeg2000(FIF_J2K), 64, 48},
        {"plain.jp2", Jpeg2000(FIF_JP2), 64, 48},
        {"plain.mng", Mng(5, 3), 5, 3},
        {"raw.psd", RawPsd(5, 3), 5, 3},
        {"grey16.psd", RawPsd(5, 3, 1, 16), 5, 3},
        {"raw.psb", RawPsd(5, 3, 3, 8, 2), 5, 3},
        // A literal of two, a run of three, a no-op.
        {"runs.psd", PackedPsd(5, 3, {1, 10, 20, 0xfe, 30, 0x80}), 5, 3},
        {"runs.psb", PackedPsd(5, 3, {1, 10, 20, 0xfe, 30}, 2), 5, 3},
        {"wide.psd", PackedPsd(13, 7, {0xff, 1, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 13, 7},
        {"loaded.koa", Bytes{0x00, 0x60} + Bytes(10001, 0x1b), 320, 200},
        {"bare.koa", Bytes(10001, 0x1b), 320, 200},
        {"packed.tga", Tga(5, 3, 10, 24, Runs(5, 3, 3)), 5, 3},
        {"mapped.tga", Tga(200, 3, 9, 8, Runs(200, 3, 1)), 200, 3},
        // A raw packet of two, then a run over the rows' ends.
        {"mixed.tga", Tga(5, 3, 11, 8, {1, 7, 8, 0x8c, 9}), 5, 3},
        {"raw.tga", Tga(5, 3, 2, 24, Bytes(45, 0x31)), 5, 3},
        {"plain.ico", SavedByFreeImage(FIF_ICO, 16, 16, true), 16, 16},
        {"plain.xbm", Xbm(9, 2, "   0x01, 0x80, 0xff, 0x00"), 9, 2},
        {"unsigned.xbm", Text(XbmHead(8, 2, "unsigned char") + "0X0f,0Xf0\n};"), 8, 2},
        {"words.xbm", Text(XbmHead(24, 2, "short") + "0x0001, 0xffff,\n 0x8000, 0x1234, };"), 24, 2},
        // Comments, hot spot and other lines before the array, the brace on
        // its own line, decimal values, CR LF line ends, more values than
        // needed.
        {"dressed.xbm",
         Text("/* Created by hand */\r\n#define a_width 4\r\n#define a_height 3\r\n#define a_x_hot 1\r\n"
              "#define a_y_hot 2\r\n\r\nstatic char a_bits[] =\r\n  {\r\n 1, 2,\r\n 0xff, 7 };\r\n"),
         4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        std::string error;
        ASSERT_TRUE(LoadPictureFile(Write(c.name, c.file), p, error)) << error;
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
        EXPECT_EQ(p.pixels.size(), size_t(c.w) * size_t(c.h) * 4);
    }
}

TEST_F(DecodedWhole, SizesTheStoreCannotHoldAreRefusedBeforeDecoding) {
    // FreeImage makes a picture for every BMHD it meets and decodes the last:
    // a huge first one costs the memory although the picture is small.
    SetMemoryBudget(uint64_t(1) << 20);
    const Bytes twoHeads = Form("ILBM", Bmhd(4000, 4000) + Bmhd(5, 3) + Cmap() + Body(5, 3, 8, false));
    {
        SCOPED_TRACE("two headers");
        Picture p;
        std::string error;
        // A loader that decodes first would take this file; the two huge
        // IFF files below would cost it gigabytes.
        ASSERT_FALSE(LoadPictureFile(Write("two_heads.iff", twoHeads), p, error));
        ASSERT_EQ(error, "Not enough memory.");
    }
    const struct {
        const char* name;
        Bytes file;
        const char* why;
    } cases[] = {
        {"beyond_budget.iff", Form("ILBM", Bmhd(4000, 4000) + Cmap() + Chunk("BODY", Bytes(300))), "Not enough memory."},
        {"beyond_budget.wbmp", Wbmp(4000, 4000, false), "Not enough memory."},
        {"beyond_budget.sgi", Sgi(4000, 4000, 3, 3, false), "Not enough memory."},
        {"beyond_budget.dds", Dds(4000, 4000, false), "Not enough memory."},
        {"beyond_budget.j2k", Jpeg2000(FIF_J2K, 4000, 4000), "Not enough memory."},
        {"beyond_budget.jp2", Jpeg2000(FIF_JP2, 4000, 4000), "Not enough memory."},
        {"beyond_budget.mng", Mng(4000, 4000, false), "Not enough memory."},
        // The 348-byte picture that crashed the import, and one that
        // decoded for minutes: beyond any store.
        {"huge.iff", Form("ILBM", Bmhd(37900, 37900) + Chunk("BODY", Bytes(300))), "is too large"},
        {"large.lbm", Form("ILBM", Bmhd(30000, 30000) + Chunk("BODY", Bytes(300))), "is too large"},
        // Sides beyond the store's in the other formats (shapes that cost
        // little even to a loader that decoded first).
        {"too_wide.wbmp", Wbmp(40000, 8, false), "is too large"},
        {"too_tall.sgi", Sgi(8, 40000, 3, 3, false), "is too large"},
        {"too_wide.dds", Dds(40000, 8, false), "is too large"},
        {"negative.dds", Dds(0x80000000u, 3, false), "is too large"},
        {"too_wide.j2k", Jpeg2000(FIF_J2K, 40000, 8), "is too large"},
        {"too_tall.jp2", Jpeg2000(FIF_JP2, 8, 40000), "is too large"},
        {"too_wide.mng", Mng(40000, 8, false), "is too large"},
        {"empty.wbmp", Wbmp(0, 4, false), "has no pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(Write(c.name, c.file), c.why);
    }
}

// Headers FreeImage cannot use, and IFF files whose chunks run out before a
// BODY: FreeImage reads on past the end of such a file for ever.
TEST_F(DecodedWhole, DamagedHeadersAreRefused) {
    const Bytes head = Bmhd(5, 3) + Cmap();
    const Bytes body = Body(5, 3, 8, false);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"no_body.iff", Form("ILBM", head, 100000)},
        {"cut_body_id.iff", Form("ILBM", head + Bytes{'B', 'O', 'D'}, 100000)},
        {"unpadded.iff", Form("ILBM", Chunk("ANNO", {'a', 'b', 'c'}, false) + head + body)},
        {"past_the_end.iff", Form("ILBM", Bytes{'A', 'N', 'N', 'O', 0x7f, 0xff, 0xff, 0xf0} + head + body)},
        {"body_first.iff", Form("ILBM", body + head)},
        {"short_bmhd.iff", Form("ILBM", Chunk("BMHD", Bytes(18)) + Cmap() + body)},
        {"list.iff", [&] {
             Bytes f = Iff(5, 3);
             std::copy_n("LIST", 4, f.begin());
             return f;
         }()},
        {"acbm.iff", Form("ACBM", head + body)},
        {"cut.iff", Bytes{'F', 'O', 'R', 'M', 0, 0}},
        {"extended.wbmp", Bytes{0, 0x80, 0x01} + MultiByte(9) + MultiByte(4) + Bytes(8)},
        {"type2.wbmp", MultiByte(2) + Bytes{0} + MultiByte(9) + MultiByte(4) + Bytes(8)},
        {"cut.wbmp", Bytes{0, 0, 0x81}},
        {"little_endian.sgi", [] {
             Bytes f = Sgi(5, 3);
             std::swap(f[0], f[1]);
             return f;
         }()},
        {"cut.sgi", Prefix(Sgi(5, 3), 9)},
        {"cut.dds", Prefix(Dds(5, 3), 19)},
        {"offset_past_grid.j2k", Jpeg2000(FIF_J2K, 64, 48, 64)},
        {"no_codestream.jp2", Prefix(Jpeg2000(FIF_JP2), 40)},
        {"codestream.jp2", Jpeg2000(FIF_J2K)},  // a bare codestream is no JP2 file
        {"no_picture.mng", Prefix(Mng(5, 3), 8 + 40)},
        {"png_signature.mng", [] {
             Bytes f = Mng(5, 3);
             f[1] = 'P';
             return f;
         }()},
        // FreeImage unpacks a PSD's rows past the end of a cut file, and past
        // the row and its bytes on runs that do not fit: it crashes, or
        // reads and writes outside its buffers.
        {"cut_rows.psd", Prefix(PackedPsd(13, 7, {0xff, 1, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 200)},
        {"cut_raw.psd", Prefix(RawPsd(5, 3), 26 + 12 + 2 + 40)},
        {"cut_counts.psd", Prefix(PackedPsd(5, 3, {4, 1, 2, 3, 4, 5}), 26 + 12 + 2 + 10)},
        {"long_literal.psd", PackedPsd(5, 3, {0x7f, 1, 2, 3, 4, 5})},
        {"long_run.psd", PackedPsd(5, 3, {0x81, 9})},
        {"short_row.psd", PackedPsd(5, 3, {2, 1, 2, 3})},
        {"past_the_row.psd", PackedPsd(5, 3, {4, 1, 2, 3, 4, 5, 0xff, 6})},
        {"resources_past_the_end.psd", [] {
             Bytes f = RawPsd(5, 3);
             f[26 + 4] = 0x7f;  // the resources' length
             return f;
         }()},
        {"no_channels.psd", Psd(5, 3, 0, 8, {}, 0)},
        {"depth_7.psd", Psd(5, 3, 3, 7, Bytes(15 * 3), 0)},
        {"version_3.psd", Psd(5, 3, 3, 8, Bytes(15 * 3), 0, 3)},
        // Targa packets past the end of the picture: FreeImage writes them
        // there.
        {"run_past_the_end.tga", Tga(5, 3, 9, 8, {0x8d, 1, 0x81, 2})},
        {"long_run.tga", Tga(5, 3, 9, 8, {0xff, 1})},
        {"long_raw.tga", Tga(5, 3, 10, 24, Bytes{0x7f} + Bytes(128 * 3, 0x22))},
        {"cut_packets.tga", Prefix(Tga(5, 3, 10, 24, {0x84, 1, 2, 3}), 18 + 4)},
        {"no_pixel_size.tga", Tga(5, 3, 10, 0, Runs(5, 3, 0))},
        // An icon whose bitmap header FreeImage trusts: a depth of no bitmap
        // corrupts its heap.
        {"depth_191.ico", [] {
             Bytes f = SavedByFreeImage(FIF_ICO, 16, 16, true);
             f[6 + 16 + 14] = 0xbf;
             return f;
         }()},
        {"compressed.ico", [] {
             Bytes f = SavedByFreeImage(FIF_ICO, 16, 16, true);
             f[6 + 16 + 16] = 0xff;
             return f;
         }()},
        {"taller_bitmap.ico", [] {
             Bytes f = SavedByFreeImage(FIF_ICO, 16, 16, true);
             f[6 + 16 + 8] = 0x80;
             return f;
         }()},
        {"cut.ico", Prefix(SavedByFreeImage(FIF_ICO, 16, 16, true), 300)},
        {"no_icons.ico", Bytes{0, 0, 1, 0, 0, 0}},
        // A Koala picture cut short: FreeImage would show memory it never wrote.
        {"cut.koa", Bytes{0x00, 0x60} + Bytes(300, 0x1b)},
        // FreeImage reads on for ever past the end of an XBM whose values
        // run out before the size is filled, and reads none of the values
        // on the declaration's own line.
        {"few_values.xbm", Xbm(8, 4, "0x01, 0x02")},
        {"no_values.xbm", Xbm(30000, 30000, "")},
        {"few_words.xbm", Text(XbmHead(24, 2, "short") + "0x0001, 0x0002, 0x0003 };")},
        {"one_line.xbm", Text("#define a_width 8\n#define a_height 2\nstatic char a_bits[] = {0x01, 0x02};\n")},
        {"cut.xbm", Text(XbmHead(8, 2) + "0x01, 0x02")},
        // Values that are not plain numbers between commas.
        {"glued.xbm", Xbm(8, 2, "0x010x02")},
        {"no_commas.xbm", Xbm(8, 2, "0x01 0x02")},
        {"two_commas.xbm", Xbm(8, 2, "0x01,, 0x02")},
        {"signed.xbm", Xbm(8, 2, "-1, 0x02")},
        {"bare_x.xbm", Xbm(8, 2, "0x, 0x02")},
        {"letters.xbm", Xbm(8, 2, "0xzz, 0x02")},
        {"too_big.xbm", Xbm(8, 2, "0x1ff, 0x02")},
        {"comment.xbm", Xbm(8, 2, "0x01, /* two */ 0x02")},
        // Sizes and declarations FreeImage cannot use.
        {"no_height.xbm", Text("#define a_width 8\nstatic char a_bits[] = {\n0x01, 0x02 };\n")},
        {"zero_width.xbm", Xbm(0, 2, "0x01, 0x02")},
        {"hex_width.xbm", Text("#define a_width 0x8\n#define a_height 2\nstatic char a_bits[] = {\n0x01, 0x02 };\n")},
        {"negative.xbm", Text("#define a_width -8\n#define a_height 2\nstatic char a_bits[] = {\n0x01, 0x02 };\n")},
        {"int.xbm", Text(XbmHead(8, 2, "int") + "0x01, 0x02 };")},
        {"no_brace.xbm", Text("#define a_width 8\n#define a_height 2\nstatic char a_bits[] =\n0x01, 0x02 };\n")},
        {"no_array.xbm", Text("#define a_width 8\n#define a_height 2\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(Write(c.name, c.file), "Unable to load");
    }
}

// FreeImage's PICT reader corrupts the heap on a 600-byte bit map, writes
// past its row buffer on packed rows that are not, reads for ever past the
// end of a file without the preamble and allocates any frame the header
// declares; its OpenEXR reader never ends on a cut file, asked for its size
// or its pixels. Neither is offered by any dialog: both are refused unread.
TEST_F(DecodedWhole, PictAndExrPicturesAreRefusedUnread) {
    const Bytes exr = SavedByFreeImage(FIF_EXR, 13, 7, true);
    const struct {
        const char* name;
        Bytes file;
        const char* format;
    } cases[] = {
        {"bits.pct", Pict(4, 8, BitsRect(4, 8, 1)), "PICT"},
        {"bits.pict", Pict(4, 16, BitsRect(4, 16, 2)), "PICT"},
        {"packed.pic", Pict(3, 5, DirectBitsRect(3, 5, 4)), "PICT"},
        {"no_preamble.pct", Pict(3, 5, DirectBitsRect(3, 5), false), "PICT"},
        {"huge_bounds.pct", Pict(4, 8, BitsRect(30000, 30000, 1)), "PICT"},
        {"honest.pct", Pict(3, 5, DirectBitsRect(3, 5)), "PICT"},
        {"cut.exr", Prefix(exr, exr.size() / 4), "EXR"},
        {"honest.exr", exr, "EXR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(Write(c.name, c.file), std::string("pictures in the ") + c.format + " format are not read");
    }
}

}  // namespace
