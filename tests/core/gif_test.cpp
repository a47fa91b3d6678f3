// The program's own GIF reader and writer. The reader runs over fixtures
// made by giflib (gif/make_gif_fixtures.cpp), whose pictures are given by
// the formulas of gif/gif_patterns.h, over truncated and hand-damaged copies
// of them and over hand-made LZW streams; the writer's files are decoded by
// FreeImage's own GIF reader and laid out byte for byte for a 1 x 1 image.
#include <FreeImage.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gif/gif_patterns.h"
#include "gifreader.h"
#include "imagefile.h"
#include "imagestore.h"
#include "parallel.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty vector, which the fixture test checks for.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Fixtures are read from the source tree named by VE_SOURCE_DIR, so the tests do not depend on the
// working folder.
std::string Fixture(const std::string& name) { return std::string(VE_SOURCE_DIR) + "/tests/core/gif/" + name; }

// Returned as a vector so that whole colours compare with == and can be appended.
std::vector<uint8_t> Colour(int i, int salt) {
    uint8_t rgb[3];
    gifpatterns::TableColour(i, salt, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

// The red, green, blue bytes of a picture of colour indices.
std::vector<uint8_t> Expand(const std::vector<uint8_t>& indices, int salt) {
    // Three bytes a pixel, in the order of the indices, which is row by row, top row first, as the
    // reader gives them.
    std::vector<uint8_t> rgb;
    for (uint8_t i : indices) {
        const auto c = Colour(i, salt);
        rgb.insert(rgb.end(), c.begin(), c.end());
    }
    return rgb;
}

// Row by row with the same formula as the fixture maker, so it matches the ramp fixtures index for
// index.
std::vector<uint8_t> RampIndices(int w, int h, int n) {
    std::vector<uint8_t> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.push_back(static_cast<uint8_t>(gifpatterns::RampIndex(x, y, n)));
    return v;
}

// Seed 1, as the fixture maker used for both noise files.
std::vector<uint8_t> NoiseIndices(int w, int h) {
    std::vector<uint8_t> v(static_cast<size_t>(w * h));
    gifpatterns::NoiseIndices(v.data(), w * h, 1);
    return v;
}

// width and height start at -1, so a reader that never sets them shows; ok is set only when a
// picture came back.
struct Decoded {
    std::vector<uint8_t> rgb;
    int32_t width = -1, height = -1;
    bool ok = false;
    std::string error;
};

// The name goes only into error texts, as the "mem.gif" in the refusal table shows; rgb copies
// width × height × 3 bytes, computed in size_t.
Decoded Decode(const std::vector<uint8_t>& bytes, const std::string& name = "mem.gif") {
    CGifReader reader;
    GifMemoryStream in(bytes);
    Decoded d;
    auto p = reader.GIFRead(in, name, d.width, d.height);
    d.error = reader.ErrorText();
    if (p) {
        d.ok = true;
        d.rgb.assign(p.get(), p.get() + static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * 3);
    }
    return d;
}

// What a file says about its first image: where its code size byte is,
// the byte itself and the descriptor's flags.
struct ImageFacts {
    size_t codeSizeAt = 0;
    int codeSize = -1;
    uint8_t flags = 0;
};

// Steps over the 6 signature bytes and the 7-byte screen descriptor, an optional global table and
// any extensions, to the first image descriptor.
ImageFacts Facts(const std::vector<uint8_t>& d) {
    size_t p = 13;
    // The low three bits n of the screen flags give 2 << n entries of 3 bytes each; flags 0x81
    // mean 4 entries, 12 bytes.
    if (d[10] & 0x80) p += 3u * (2u << (d[10] & 7));
    while (d[p] != ',') {
        // After '!' and its label come sub-blocks, each a length byte and that many bytes, ended
        // by a zero length; the inner loop stops on that zero and the ++p below steps over it.
        if (d[p] == '!') {
            p += 2;
            while (d[p]) p += d[p] + 1u;
        }
        ++p;
    }
    ImageFacts f;
    // The descriptor is ',' then four 16-bit fields, so its flags are its tenth byte; the code
    // size byte follows it and any local table.
    f.flags = d[p + 9];
    p += 10;
    // Local table entries are 2 to the power of the low bits plus one, the same count as 2 << n
    // above.
    if (f.flags & 0x80) p += 3u * (1u << ((f.flags & 7) + 1));
    f.codeSizeAt = p;
    f.codeSize = d[p];
    return f;
}

// The rows in the order the image data fills them.
std::vector<int> RowOrder(int h, bool interlaced) {
    // An interlaced image fills rows in four passes: every eighth row from 0, every eighth from 4,
    // every fourth from 2, every second from 1. A height of 5 gives 0, 4, 2, 1, 3.
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < h; ++y) rows.push_back(y);
        return rows;
    }
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < h; y += step[pass]) rows.push_back(y);
    return rows;
}

// Walks the LZW codes of a file's first image (code size 8): how many clear
// codes it holds and how many codes arrive while all 4096 entries are in
// use. complete is false when the data ends before the end code.
struct CodeWalk {
    int clears = 0, whileFull = 0;
    bool complete = false;
    int longestBlock = 0;
};

CodeWalk WalkCodes(const std::vector<uint8_t>& file) {
    const ImageFacts f = Facts(file);
    CodeWalk walk;
    std::vector<uint8_t> data;
    // Joins the data sub-blocks into one byte string, stopping at the zero-length block or the end
    // of the file, and keeps the longest length byte seen.
    for (size_t p = f.codeSizeAt + 1; p < file.size() && file[p]; p += file[p] + 1u) {
        walk.longestBlock = std::max<int>(walk.longestBlock, file[p]);
        data.insert(data.end(), &file[p + 1], &file[p + 1 + file[p]]);
    }
    // Codes start at 9 bits with 258 as the first free entry, after clear 256 and end 257.
    int width = 9, next = 258, prev = -1, bits = 0;
    uint32_t acc = 0;
    for (size_t i = 0;;) {
        while (bits < width && i < data.size()) {
            acc |= uint32_t(data[i++]) << bits;
            bits += 8;
        }
        // If the bytes run out before the end code, complete stays false.
        if (bits < width) return walk;
        const int code = int(acc & ((1u << width) - 1));
        acc >>= width;
        bits -= width;
        if (code == 257) break;
        if (code == 256) {
            ++walk.clears;
            width = 9, next = 258, prev = -1;
            continue;
        }
        // A code met while next is 4096 arrives with the whole table in use.
        if (next == 4096) ++walk.whileFull;
        // Each code after the first since a clear adds an entry until the table holds 4096. The
        // width grows when the next free entry reaches 1 << width, so 10 bits start once entry 511
        // is made, and growth stops at 12.
        if (prev >= 0 && next < 4096 && ++next >= (1 << width) && width < 12) ++width;
        prev = code;
    }
    walk.complete = true;
    return walk;
}

struct FixtureCase {
    const char* file;
    int width, height;
    int colours;      // ramp over this many colours; 0: noise
    int salt;         // colour table of the image
    bool interlaced;
    int codeSize;
};

// Salt 7 is the colour salt of the fixture maker's local tables. A non-zero salt here therefore
// also means the image has a local table, which the flag check of the first test relies on.
const FixtureCase kFixtures[] = {
    {"interlaced_h1.gif", 5, 1, 16, 0, true, 4},   {"interlaced_h2.gif", 5, 2, 16, 0, true, 4},
    {"interlaced_h3.gif", 5, 3, 16, 0, true, 4},   {"interlaced_h4.gif", 5, 4, 16, 0, true, 4},
    {"interlaced_h5.gif", 5, 5, 16, 0, true, 4},   {"interlaced_h6.gif", 5, 6, 16, 0, true, 4},
    {"interlaced_h7.gif", 5, 7, 16, 0, true, 4},   {"interlaced_h8.gif", 5, 8, 16, 0, true, 4},
    {"interlaced_h9.gif", 5, 9, 16, 0, true, 4},   {"interlaced_h17.gif", 5, 17, 16, 0, true, 4},
    {"plain_3x3.gif", 3, 3, 4, 0, false, 2},       {"codesize2.gif", 40, 30, 4, 0, false, 2},
    {"codesize8.gif", 64, 48, 256, 0, false, 8},   {"extensions.gif", 9, 7, 16, 0, false, 4},
    {"local_table.gif", 12, 10, 16, 7, true, 4},   {"noise200.gif", 200, 200, 0, 0, false, 8},
    {"noise200_deferred.gif", 200, 200, 0, 0, false, 8},
};

std::vector<uint8_t> Expected(const FixtureCase& c) {
    // A colours value of 0 picks the noise picture.
    return Expand(c.colours ? RampIndices(c.width, c.height, c.colours) : NoiseIndices(c.width, c.height), c.salt);
}

TEST(GifReader, FixturesDecodeToTheirPictures) {
    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = ReadFile(Fixture(c.file));
        ASSERT_FALSE(bytes.empty());
        // The fixture has the property it stands for.
        const ImageFacts facts = Facts(bytes);
        // Checks that the file still has the code size, interlace flag and local table its case is
        // meant to exercise.
        EXPECT_EQ(facts.codeSize, c.codeSize);
        EXPECT_EQ((facts.flags & 0x40) != 0, c.interlaced);
        EXPECT_EQ((facts.flags & 0x80) != 0, c.salt != 0);

        CGifReader reader;
        int32_t w = 0, h = 0;
        const auto rgb = reader.GIFRead(Fixture(c.file), w, h);
        ASSERT_TRUE(rgb) << reader.ErrorText();
        // The reader reports "No Error" when it succeeds.
        EXPECT_EQ(reader.ErrorText(), "No Error");
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        const std::vector<uint8_t> expected = Expected(c);
        // Only width × height × 3 bytes are compared, as many as Expected gives.
        EXPECT_EQ(std::vector<uint8_t>(rgb.get(), rgb.get() + expected.size()), expected);
    }
}

TEST(GifReader, ThreeByThreeIsRedGreenBlueTopRowFirst) {
    const Decoded d = Decode(ReadFile(Fixture("plain_3x3.gif")));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.rgb.size(), 27u);
    // Pixel (1, 0) has index 3, pixel (0, 1) index 5 % 4 = 1.
    EXPECT_EQ(std::vector<uint8_t>(d.rgb.begin() + 3, d.rgb.begin() + 6), Colour(3, 0));
    // Pixel (0, 1) starts the second row of 3 pixels, so its bytes begin at 9.
    EXPECT_EQ(std::vector<uint8_t>(d.rgb.begin() + 9, d.rgb.begin() + 12), Colour(1, 0));
}

TEST(GifReader, DeferredClearFixtureKeepsAFullTable) {
    // Some codes must arrive while all 4096 entries are in use.
    const CodeWalk walk = WalkCodes(ReadFile(Fixture("noise200_deferred.gif")));
    EXPECT_TRUE(walk.complete);
    EXPECT_GT(walk.whileFull, 1000);
    // giflib clears as soon as its table fills, so its own noise file has no such codes.
    EXPECT_EQ(WalkCodes(ReadFile(Fixture("noise200.gif"))).whileFull, 0);
}

// Truncated copies: whatever part of the data remains decodes as in the
// whole file, in the order the data fills the picture, and every pixel
// after it has colour index 0.
TEST(GifReader, TruncatedCopiesDecodeAPrefix) {
    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = ReadFile(Fixture(c.file));
        const std::vector<uint8_t> full = Expected(c);
        const std::vector<uint8_t> zero = Colour(0, c.salt);
        const std::vector<int> rows = RowOrder(c.height, c.interlaced);
        // Cutting large files every 997 bytes and medium ones every 7 bytes keeps the number of
        // decodes bounded; small files are cut at every length.
        const size_t step = bytes.size() > 4000 ? 997 : bytes.size() > 1000 ? 7 : 1;
        for (size_t len = 0; len < bytes.size(); len += step) {
            SCOPED_TRACE(len);
            const Decoded d = Decode({bytes.begin(), bytes.begin() + static_cast<long>(len)});
            if (!d.ok) {
                EXPECT_NE(d.error, "No Error");
                continue;
            }
            ASSERT_EQ(d.width, c.width);
            // Pixels are visited in the order the data fills them. The first pixel that differs
            // from the whole picture sets mismatch, and it and every later pixel must be colour 0;
            // a pixel whose true colour is index 0 passes either way.
            bool mismatch = false;
            for (int y : rows)
                for (int x = 0; x < c.width; ++x) {
                    const size_t at = (static_cast<size_t>(y) * c.width + x) * 3;
                    const bool same = std::equal(d.rgb.begin() + at, d.rgb.begin() + at + 3, full.begin() + at);
                    if (!mismatch && same) continue;
                    mismatch = true;
                    ASSERT_TRUE(std::equal(zero.begin(), zero.end(), d.rgb.begin() + at)) << x << "," << y;
                }
        }
    }
}

// A file laid out by hand around image data given as codes.
struct GifBuilder {
    std::vector<uint8_t> b;
    explicit GifBuilder(int tableEntries = 4, const char* version = "89a", uint8_t aspect = 0) {
        // The screen is 3 × 2. The flags byte sets the global table bit with a size field n for 2
        // << n entries, the smallest power of two of at least tableEntries: 4 entries give n = 1
        // and flags 0x81. With no entries the flags byte is 0 and no table follows.
        b = {'G', 'I', 'F', uint8_t(version[0]), uint8_t(version[1]), uint8_t(version[2]), 3, 0, 2, 0};
        int bits = 0;
        while ((2 << bits) < tableEntries) ++bits;
        b.push_back(tableEntries ? uint8_t(0x80 | bits) : 0);
        b.push_back(0);
        b.push_back(aspect);
        // Writes 2 << n colours, so a request for 3 entries is padded to 4.
        for (int i = 0; tableEntries && i < (2 << bits); ++i) {
            const auto c = Colour(i, 0);
            b.insert(b.end(), c.begin(), c.end());
        }
    }
    GifBuilder& Raw(std::initializer_list<uint8_t> v) {
        b.insert(b.end(), v);
        return *this;
    }
    GifBuilder& Descriptor(int w, int h, uint8_t flags = 0) {
        // Position 0, 0, then width and height, low byte first.
        return Raw({',', 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), flags});
    }
    // Codes of the given widths, packed least significant bit first, in one sub-block.
    GifBuilder& Codes(int codeSize, std::initializer_list<std::pair<int, int>> codes) {
        // All the codes go into one sub-block, so they must pack into at most 255 bytes; the block
        // terminator and trailer follow. Codes {4, 3}, {1, 3}, {2, 3} give a first byte of 4 + (1
        // << 3) + (2 << 6) = 140.
        b.push_back(uint8_t(codeSize));
        std::vector<uint8_t> data;
        uint32_t acc = 0;
        int bits = 0;
        for (auto [code, width] : codes) {
            acc |= uint32_t(code) << bits;
            bits += width;
            while (bits >= 8) {
                data.push_back(uint8_t(acc));
                acc >>= 8;
                bits -= 8;
            }
        }
        if (bits) data.push_back(uint8_t(acc));
        b.push_back(uint8_t(data.size()));
        b.insert(b.end(), data.begin(), data.end());
        return Raw({0, ';'});
    }
};

// Index of each of the w x h pixels of a decoded picture, by colour (-1: black).
std::vector<int> Indices(const Decoded& d, int salt = 0) {
    // Tries indices 0 to 255 in order and keeps the first colour match; a colour no entry has
    // gives -1.
    std::vector<int> out;
    for (size_t p = 0; p + 2 < d.rgb.size(); p += 3) {
        int found = -1;
        for (int i = 0; i < 256 && found < 0; ++i)
            if (Colour(i, salt) == std::vector<uint8_t>(d.rgb.begin() + p, d.rgb.begin() + p + 3)) found = i;
        out.push_back(found);
    }
    return out;
}

// A small file that declares a large picture: the pixels its data does not
// reach take colour index 0 (filled a row at a time over bands of rows, the
// same on one thread or several), and the picture loader turns them into
// the store's blue, green, red.
TEST(GifReader, PixelsTheDataDoesNotReachTakeColourZero) {
    // 1500 × 700 pixels, over three million bytes of picture, come from a file of a few dozen
    // bytes.
    constexpr int kW = 1500, kH = 700;
    struct Case {
        std::array<uint8_t, 3> zero;
        bool interlaced;
        std::vector<uint8_t> data;  // the sub-blocks after the code size byte 2
    };
    // Codes of 3 bits: clear (4), then index 1 three times; end (5).
    const std::vector<uint8_t> three = {2, 0x4c, 0x52, 0};
    const Case cases[] = {
        {{200, 10, 30}, false, {0}},
        {{0, 0, 0}, false, {0}},
        {{77, 77, 77}, true, {0}},
        {{200, 10, 30}, false, three},
        {{200, 10, 30}, true, three},
    };
    const std::string path = std::filesystem::temp_directory_path() / ("ve_gif_bomb_" + std::to_string(::getpid()) + ".gif");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zero[0]) + (c.interlaced ? " interlaced" : ""));
        // The screen flags 0x80 give a size field of 0, so two entries: colour 0 is the case's
        // zero colour and colour 1 is 1, 2, 3. The image's code size byte is 2.
        std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', kW & 255, kW >> 8, kH & 255, kH >> 8, 0x80, 0, 0,
                                    c.zero[0], c.zero[1], c.zero[2], 1, 2, 3,
                                    ',', 0, 0, 0, 0, kW & 255, kW >> 8, kH & 255, kH >> 8,
                                    uint8_t(c.interlaced ? 0x40 : 0), 2};
        gif.insert(gif.end(), c.data.begin(), c.data.end());
        gif.push_back(';');
        // Data of only {0} is an empty chain of sub-blocks and reaches no pixel; the three-code
        // data reaches the first three pixels, all index 1.
        const size_t reached = c.data.size() > 1 ? 3 : 0;
        // Each case decodes on one thread and on four, and both must give the same pixels.
        for (int threads : {1, 4}) {
            SetParallelThreads(threads);
            SetParallelMinBandBytes(threads > 1 ? 1 : 0);
            const Decoded d = Decode(gif);
            ASSERT_TRUE(d.ok) << d.error;
            ASSERT_EQ(d.width, kW);
            ASSERT_EQ(d.height, kH);
            for (size_t i = 0; i < d.rgb.size(); i += 3) {
                const bool one = i / 3 < reached;
                // Row 0 comes first in both row orders, so the three reached pixels are the first
                // three whether or not the image is interlaced.
                ASSERT_EQ(d.rgb[i], one ? 1 : c.zero[0]) << i / 3;
                ASSERT_EQ(d.rgb[i + 1], one ? 2 : c.zero[1]) << i / 3;
                ASSERT_EQ(d.rgb[i + 2], one ? 3 : c.zero[2]) << i / 3;
            }
            // The same bytes go through LoadPictureFile, which must turn each red, green, blue
            // into blue, green, red and a fourth byte of 0.
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(gif.data()), std::streamsize(gif.size()));
            Picture p;
            std::string error;
            ASSERT_TRUE(LoadPictureFile(path, p, error)) << error;
            ASSERT_EQ(p.pixels.size(), size_t(kW) * kH * 4);
            for (size_t i = 0; i < size_t(kW) * kH; ++i) {
                const uint8_t* px = p.pixels.data() + i * 4;
                const uint8_t* rgb = d.rgb.data() + i * 3;
                ASSERT_TRUE(px[0] == rgb[2] && px[1] == rgb[1] && px[2] == rgb[0] && px[3] == 0) << i;
            }
        }
    }
    // Back to the settings the other tests use.
    SetParallelThreads(0);
    SetParallelMinBandBytes(0);
    std::filesystem::remove(path);
}

TEST(GifReader, DamagedImageDataStaysInsideItsTables) {
    // In "plain codes", clear then 1 and 2 give pixels 1, 2 and make entry 6 = (1, 2). Code 6
    // gives 1, 2 and makes entry 7; the next free entry is now 8, so codes widen to 4 bits. Code 3
    // gives pixel 3 and 5 ends, leaving the sixth pixel at 0. In the next case code 6 is not yet
    // made, so it decodes as the previous string plus its own first index: 1, 1.
    const struct {
        const char* what;
        GifBuilder gif;
        std::vector<int> indices;  // -1: black
    } cases[] = {
        // 3 x 2 with code size 2: clear 4, end 5, first free 6; 3 bits.
        {"plain codes", GifBuilder().Descriptor(3, 2).Codes(2, {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {3, 4}, {5, 4}}),
         {1, 2, 1, 2, 3, 0}},
        {"code equal to the next free entry",
         GifBuilder().Descriptor(3, 2).Codes(2, {{4, 3}, {1, 3}, {6, 3}, {2, 3}, {5, 4}}), {1, 1, 1, 2, 0, 0}},
        {"code past the next free entry ends the data",
         GifBuilder().Descriptor(3, 2).Codes(2, {{4, 3}, {1, 3}, {7, 3}, {2, 3}, {5, 3}}), {1, 0, 0, 0, 0, 0}},
        {"table code first after a clear",
         GifBuilder().Descriptor(3, 2).Codes(2, {{4, 3}, {1, 3}, {4, 3}, {6, 3}, {2, 3}}), {1, 0, 0, 0, 0, 0}},
        {"table code without any clear", GifBuilder().Descriptor(3, 2).Codes(2, {{6, 3}, {1, 3}}), {0, 0, 0, 0, 0, 0}},
        // Code size 8 over a 4-entry table: index 200 is past the file's table.
        {"index past the colour table",
         GifBuilder().Descriptor(3, 1).Codes(8, {{256, 9}, {1, 9}, {200, 9}, {2, 9}, {257, 9}}), {1, -1, 2}},
        // Code size 11: literal 2000 is past every colour table.
        {"literal past 255 with code size 11",
         GifBuilder().Descriptor(2, 1).Codes(11, {{2048, 12}, {2000, 12}, {3, 12}, {2049, 12}}), {-1, 3}},
        {"data ends early", GifBuilder().Descriptor(3, 2).Codes(2, {{4, 3}, {2, 3}, {3, 3}}), {2, 3, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Decode(c.gif.b);
        // Every case still yields a picture: damage only cuts the data short or blacks out a
        // pixel.
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(Indices(d), c.indices);
    }
}

// A copy of b with the given bytes written over it from offset at.
std::vector<uint8_t> Patched(std::vector<uint8_t> b, size_t at, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
}

// The first n bytes of b.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& b, size_t n) { return {b.begin(), b.begin() + static_cast<long>(n)}; }

TEST(GifReader, RefusalsAndWarningsCarryTheirTexts) {
    // plain has 13 header bytes and a 12-byte table, so its image descriptor starts at byte 25.
    // Cutting at 26 and putting ';' at 25 leaves only header, table and trailer. Cutting at 20
    // stops inside the table, and at 12 inside the screen descriptor.
    const std::vector<uint8_t> plain = ReadFile(Fixture("plain_3x3.gif"));  // 4-entry global table
    const std::vector<uint8_t> local = ReadFile(Fixture("local_table.gif"));
    // Cutting at localTableAt + 20 stops inside the local table; cutting at + 48 stops just after
    // it, before the code size byte.
    const size_t localTableAt = Facts(local).codeSizeAt - 48;  // 16 entries before the code size
    // Byte 12 is the pixel aspect byte. GIF gives the ratio as (value + 15) / 64, so 49 means
    // square pixels and 50 does not; only 50 draws the warning, though both decode.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* text;
        bool picture;
    } cases[] = {
        {"short magic", Cut(plain, 5), "Error reading GIF Magic #\nmem.gif", false},
        {"no GIF signature", Patched(plain, 0, {'J'}), "Error, mem.gif is not a valid .GIF file", false},
        {"version 88a", Patched(plain, 3, {'8', '8', 'a'}), "Error, Bad GIF Version number", false},
        {"short screen descriptor", Cut(plain, 12), "Error, failed to GIF read screen descriptor.\nGiving up", false},
        {"short global table", Cut(plain, 20), "Error reading GIF colormap", false},
        {"aspect 49", Patched(plain, 12, {49}), "No Error", true},
        {"aspect 50", Patched(plain, 12, {50}), "Non-square pixels in GIF image.\nIgnoring that fact...", true},
        {"only a trailer", Patched(Cut(plain, 26), 25, {';'}), "Unexpected EOF in GIF.\nGiving up", false},
        {"end after an extension introducer", GifBuilder().Raw({'!'}).b, "Error on extension read.\nGiving up", false},
        {"end inside an extension", GifBuilder().Raw({'!', 0xFE, 200, 'a', 'b'}).b, "Unexpected EOF in GIF.\nGiving up",
         false},
        {"short image descriptor", GifBuilder().Raw({',', 0, 0, 0, 0, 3}).b, "Error on dimension read\nGiving up", false},
        {"short local table", Cut(local, localTableAt + 20), "Error reading GIF colormap\nGiving up", false},
        {"local table, no code size", Cut(local, localTableAt + 48), "Error reading GIF file\nLocalColorMap\nGiving up",
         false},
        {"code size 12", GifBuilder().Descriptor(3, 2).Raw({12, 0, 0, ';'}).b,
         "Error reading GIF file\nGIFScreen Colormap\nGiving up", false},
        {"no pixels", GifBuilder().Descriptor(0, 5).Codes(2, {{4, 3}, {5, 3}}).b,
         "Error, GIF image size 0 x 5 is not supported\nGiving up", false},
        {"too large for the store", GifBuilder().Descriptor(40000, 2).Codes(2, {{4, 3}, {5, 3}}).b,
         "Error, GIF image size 40000 x 2 is not supported\nGiving up", false},
        {"extensions are skipped",
         GifBuilder().Raw({'!', 0xFF, 3, 'a', 'b', 'c', 2, 1, 2, 0, '!', 0xF9, 4, 0, 0, 0, 0, 0})
             .Descriptor(1, 1)
             .Codes(2, {{4, 3}, {3, 3}, {5, 3}})
             .b,
         "No Error", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Decode(c.bytes);
        // The text is compared in full, warnings included, and whether a picture came back is
        // checked separately.
        EXPECT_EQ(d.ok, c.picture);
        EXPECT_EQ(d.error, c.text);
    }
}

TEST(GifReader, PathErrorsAndTheMemoryBudget) {
    CGifReader reader;
    int32_t w = 7, h = 7;
    EXPECT_FALSE(reader.GIFRead("", w, h));
    EXPECT_EQ(reader.ErrorText(), "No Name Given");
    EXPECT_FALSE(reader.GIFRead("/nonexistent/x.gif", w, h));
    EXPECT_EQ(reader.ErrorText(), "Cant open GIF :\n/nonexistent/x.gif");
    // A failed read leaves the size arguments as they were.
    EXPECT_EQ(w, 7);

    // 1000 bytes is far below the 200 × 200 × 3 the noise picture needs, so the read runs out; the
    // budget goes back to 0 straight after, so no later check runs under it.
    SetMemoryBudget(1000);
    const Decoded d = Decode(ReadFile(Fixture("noise200.gif")));
    SetMemoryBudget(0);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "Out of Memory in GIFRead");
}

// --- writer ---

struct Table {
    // The default salt of -1 leaves every entry at 0, a table of 256 black colours.
    int32_t r[256] = {}, g[256] = {}, b[256] = {};
    explicit Table(int salt = -1) {
        for (int i = 0; salt >= 0 && i < 256; ++i) {
            const auto c = Colour(i, salt);
            r[i] = c[0], g[i] = c[1], b[i] = c[2];
        }
    }
};

std::string TempPath(const std::string& name) {
    // One folder per process, as in the batch list tests.
    const fs::path dir = fs::temp_directory_path() / ("ve_gif_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return (dir / name).string();
}

TEST(GifWriter, OneBlackPixelByteForByte) {
    const uint8_t pixel = 0;
    const Table t;
    const std::string path = TempPath("one.gif");
    CGifReader writer;
    ASSERT_TRUE(writer.WriteGif(&pixel, path, 1, 1, 0, t.r, t.g, t.b));
    // 0xE7 sets the global table bit, a colour resolution field of 7 and a size field of 7, for
    // 256 entries; the 768 zero bytes are that table, taken from the all-black Table.
    std::vector<uint8_t> expected = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0xE7, 0, 0};
    expected.resize(expected.size() + 768, 0);
    // Descriptor, code size 8, then 256, 0 and 257 in 9 bits: 27 bits in 4 bytes.
    expected.insert(expected.end(), {',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 8, 4, 0x00, 0x01, 0x04, 0x04, 0, ';'});
    // 256 fills bits 0 to 8, 0 fills bits 9 to 17 and 257 fills bits 18 to 26, so the set bits 8,
    // 18 and 26 give the bytes 0x00, 0x01, 0x04, 0x04.
    EXPECT_EQ(ReadFile(path), expected);
}

// FreeImage's own GIF reader decodes what the writer wrote.
std::vector<uint8_t> FreeImageIndices(const std::string& path, int& w, int& h) {
    FIBITMAP* dib = FreeImage_Load(FIF_GIF, path.c_str(), 0);
    // A load failure gives an empty vector, which no case expects.
    if (!dib) return {};
    w = int(FreeImage_GetWidth(dib));
    h = int(FreeImage_GetHeight(dib));
    std::vector<uint8_t> out;
    // FreeImage keeps scan lines bottom up, so walking y down from h - 1 gives the top row first;
    // each line gives w bytes, one index per pixel.
    for (int y = h - 1; y >= 0; --y) {
        const uint8_t* line = FreeImage_GetScanLine(dib, y);
        out.insert(out.end(), line, line + w);
    }
    FreeImage_Unload(dib);
    return out;
}

TEST(GifWriter, IndependentDecoderReadsWhatItWrites) {
    const struct {
        const char* what;
        int w, h;
        std::vector<uint8_t> indices;
        // The noise picture fills the table at least once, so it needs a second clear; the other
        // cases need only the first.
        int minClears;
    } cases[] = {
        {"1 x 1", 1, 1, {77}, 1},
        {"long runs", 300, 40, std::vector<uint8_t>(12000, 5), 1},
        {"table-filling noise", 200, 200, NoiseIndices(200, 200), 2},
        {"255 x 1 ramp", 255, 1, RampIndices(255, 1, 256), 1},
        {"two colours in stripes", 64, 64, RampIndices(64, 64, 2), 1},
    };
    const Table t(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempPath("w.gif");
        CGifReader writer;
        ASSERT_TRUE(writer.WriteGif(c.indices.data(), path, c.w, c.h, 0, t.r, t.g, t.b)) << writer.ErrorText();
        int w = 0, h = 0;
        EXPECT_EQ(FreeImageIndices(path, w, h), c.indices);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        // The program's reader agrees, colours included.
        CGifReader reader;
        int32_t rw = 0, rh = 0;
        const auto rgb = reader.GIFRead(path, rw, rh);
        ASSERT_TRUE(rgb);
        EXPECT_EQ(std::vector<uint8_t>(rgb.get(), rgb.get() + c.indices.size() * 3), Expand(c.indices, 0));
        // Clear codes: the first, and one more each time the table filled.
        const CodeWalk walk = WalkCodes(ReadFile(path));
        EXPECT_TRUE(walk.complete);
        // The writer's sub-blocks may hold at most 254 bytes.
        EXPECT_LE(walk.longestBlock, 254);
        EXPECT_GE(walk.clears, c.minClears);
    }
}

TEST(GifWriter, RefusesSizesAndUnwritablePaths) {
    const Table t;
    const uint8_t pixel = 0;
    std::string error;
    // Width 0 is refused with a reason and no bytes.
    EXPECT_TRUE(EncodeGif(&pixel, 0, 1, 0, t.r, t.g, t.b, error).empty());
    EXPECT_FALSE(error.empty());
    std::vector<uint8_t> wide(65536, 0);
    // GIF holds sizes in 16 bits, so a width of 65536 is refused with a text naming the limit
    // 65535, while 65535 is accepted.
    EXPECT_TRUE(EncodeGif(wide.data(), 65536, 1, 0, t.r, t.g, t.b, error).empty());
    EXPECT_NE(error.find("65535"), std::string::npos);
    EXPECT_FALSE(EncodeGif(wide.data(), 65535, 1, 0, t.r, t.g, t.b, error).empty());

    CGifReader writer;
    EXPECT_FALSE(writer.WriteGif(&pixel, "/nonexistent/folder/x.gif", 1, 1, 0, t.r, t.g, t.b));
    // rfind from position 0 checks that the text starts with this prefix.
    EXPECT_EQ(writer.ErrorText().rfind("Can't open GIF for writing", 0), 0u);
    EXPECT_FALSE(writer.WriteGif(wide.data(), TempPath("wide.gif"), 65536, 1, 0, t.r, t.g, t.b));
    // A refused size leaves no file behind.
    EXPECT_FALSE(fs::exists(TempPath("wide.gif")));
}

}  // namespace
