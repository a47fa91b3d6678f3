// The pixel-moving deformations and Scratch: the examples of each kind,
// what becomes of byte 3, the thin and gradient lines, Scratch's draws and
// colour sources, the mended records, and records on tiny canvases.
#include <climits>
#include <cstring>
#include <vector>

#include "catalogue.h"
#include "deform_fixture.h"
#include "fx_deform.h"
#include "kinds.h"

using namespace deformtest;
using drawtest::Replay;

namespace {

bool SameColour(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 3) == 0; }
bool SamePixel(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 4) == 0; }

// Every pixel (x, y) against the original pixel from(x, y), by check.
template <class From, class Check>
void ExpectEveryPixel(const std::vector<uint8_t>& original, From&& from, Check&& check, const char* what) {
    for (int y = 0; y < g_canvasHeight; ++y)
        for (int x = 0; x < g_canvasWidth; ++x) {
            const auto [sx, sy] = from(x, y);
            ASSERT_TRUE(check(PixelAt(g_image, x, y), Px(original, sx, sy), x, y)) << what << " at " << x << "," << y;
        }
}

// The pixels a line function plots over a background of 7s, row-major, with
// their colour bytes.
std::vector<std::array<int, 5>> Plots(void (*line)(int, int, int, int), int x0, int y0, int x1, int y1, Rgb colour) {
    std::vector<std::array<int, 5>> out;
    g_plotColor = colour;
    FillBytes(g_image, 7, static_cast<size_t>(g_imageBytes));
    line(x0, y0, x1, y1);
    for (int y = 0; y < g_canvasHeight; ++y)
        for (int x = 0; x < g_canvasWidth; ++x) {
            const uint8_t* p = PixelAt(g_image, x, y);
            if (p[0] != 7 || p[1] != 7 || p[2] != 7) out.push_back({x, y, p[0], p[1], p[2]});
        }
    return out;
}

}  // namespace

TEST(Move, DividerShrinksAndRepeatsWholePixels) {
    UsePicture(40, 30);
    const std::vector<uint8_t> original = Original();
    Record rec(kDividerId, {{"width", 0}, {"height", 0}});
    RenderOver(rec);
    EXPECT_EQ(Picture(), original);
    rec["width"] = 1;
    rec["height"] = 2;
    RenderOver(rec);
    ExpectEveryPixel(original, [](int x, int y) { return std::pair{(2 * x) % 40, (3 * y) % 30}; },
                     [](const uint8_t* a, const uint8_t* b, int, int) { return SamePixel(a, b); }, "divider");
}

TEST(Move, CarpetMirrorsTheQuadrantIntoAllFourCorners) {
    for (auto size : {std::pair{40, 30}, std::pair{17, 9}}) {
        const int w = size.first, h = size.second;  // named: lambdas below capture them
        UsePicture(w, h);
        const std::vector<uint8_t> original = Original();
        for (auto offset : {std::pair{0, 0}, std::pair{3, 2}}) {
            const int ox = offset.first, oy = offset.second;
            Record rec(kCarpetId, {{"xOffset", ox}, {"yOffset", oy}});
            RenderOver(rec);
            const int hw = (w + 1) / 2, hh = (h + 1) / 2;
            ExpectEveryPixel(
                original,
                [&](int x, int y) {
                    const int qx = x < hw ? x : w - 1 - x, qy = y < hh ? y : h - 1 - y;
                    return std::pair{qx + ox + 1, qy + oy + 1};
                },
                [](const uint8_t* a, const uint8_t* b, int, int) { return SamePixel(a, b); }, "carpet");
        }
    }
}

TEST(Move, OffsetShiftsColoursAndClearsByteThree) {
    UsePicture(40, 30);
    const std::vector<uint8_t> original = Original();
    for (int seamless : {1, 0}) {
        Record rec(kOffsetId, {{"xOffset", 10}, {"yOffset", -4}});
        RenderOver(rec, seamless);
        ExpectEveryPixel(
            original, [](int x, int y) { return std::pair{(x + 10) % 40, (y + 26) % 30}; },
            [&](const uint8_t* a, const uint8_t* b, int x, int y) {
                const bool outside = x + 10 >= 40 || y - 4 < 0;
                if (a[3] != 0) return false;
                return seamless == 0 && outside ? (a[0] | a[1] | a[2]) == 0 : SameColour(a, b);
            },
            "offset");
    }
}

TEST(Move, FlipMirrorsOnExactlyOne) {
    UsePicture(23, 14);
    const std::vector<uint8_t> original = Original();
    Record rec(kFlipId, {{"flipHorizontal", 2}, {"flipVertical", 2}});
    RenderOver(rec);
    EXPECT_EQ(Picture(), original);
    // Horizontal: colour bytes from the mirrored column, byte 3 stays.
    rec["flipHorizontal"] = 1;
    rec["flipVertical"] = 0;
    RenderOver(rec);
    ExpectEveryPixel(
        original, [](int x, int y) { return std::pair{22 - x, y}; },
        [&](const uint8_t* a, const uint8_t* b, int x, int y) { return SameColour(a, b) && a[3] == Px(original, x, y)[3]; },
        "horizontal");
    // Both: half a turn, byte 3 following the rows.
    rec["flipVertical"] = 1;
    RenderOver(rec);
    ExpectEveryPixel(
        original, [](int x, int y) { return std::pair{22 - x, 13 - y}; },
        [&](const uint8_t* a, const uint8_t* b, int x, int y) {
            return SameColour(a, b) && a[3] == Px(original, x, 13 - y)[3];
        },
        "both");
}

TEST(Move, GlassIsReproducibleAndKeepsByteThree) {
    UsePicture(41, 33);
    const std::vector<uint8_t> original = Original();
    for (int seamless : {1, 0}) {
        Record rec(kGlassId, {{"variant", 4}, {"distortion", 12}, {"smoothness", 0}});
        ScopedHost scoped;
        const uint32_t a = RenderOver(rec, seamless);
        EXPECT_TRUE(scoped.host.progress.empty());
        EXPECT_EQ(RenderOver(rec, seamless), a);
        for (int i = 3; i < g_imageBytes; i += 4) ASSERT_EQ(g_image[i], original[size_t(i)]);
        rec["smoothness"] = 3;
        EXPECT_NE(RenderOver(rec, seamless), a);
        // A distortion of 0 counts as 1: no displacement at all (1/2 - Random(1) = 0).
        rec["distortion"] = 0;
        RenderOver(rec, seamless);
        EXPECT_EQ(Picture(), original);
    }
    // Random draws: two per pixel.
    Record rec(kGlassId, {{"variant", 9}, {"smoothness", 1}});
    for (int generator : {0, 1}) {
        RenderOver(rec, 1, generator);
        const int after = Random(1 << 30);
        Replay(9, generator);
        for (int i = 0; i < 2 * 41 * 33; ++i) Random(64);
        EXPECT_EQ(Random(1 << 30), after);
    }
}

TEST(Move, VoxelColumnsRiseFromBlack) {
    UsePicture(30, 20);
    // A black image stays black; byte 3 never changes.
    Record rec(kVoxelId, {{"height", 8}});
    FillPicture();
    for (int i = 0; i < g_imageBytes; ++i)
        if (i % 4 != 3) g_image[i] = 0;
    const std::vector<uint8_t> black = Picture();
    g_seamless = 1;
    RunEffect(rec.r);
    EXPECT_EQ(Picture(), black);
    // One grey pixel on black at (7, 5): its columns rise n = 3 x 96 / 8 = 36
    // pixels, and the extra rows base it again at rows 25 and 45, below the
    // image, whence it rises into it.
    std::vector<uint8_t> grey = black;
    std::memset(grey.data() + (5 * 30 + 7) * 4, 96, 3);
    std::memcpy(g_image, grey.data(), grey.size());
    RunEffect(rec.r);
    const uint32_t step = 96u * 65536u / 36u;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const uint8_t* p = PixelAt(g_image, x, y);
            // Rows 10 .. 19 show the column based at row 45, rows 0 .. 9 the
            // one based at row 25: row y is k = base - y above its base.
            int expected = 0;
            if (x == 7) expected = int((uint32_t(y < 10 ? 25 - y : 45 - y) * step) >> 16);
            ASSERT_EQ(p[0], expected) << x << "," << y;
            ASSERT_EQ(p[2], expected);
            ASSERT_EQ(p[3], grey[size_t((y * 30 + x) * 4 + 3)]);
        }
}

TEST(Move, ThinAndGradientLinesPlotTheCityBlockLength) {
    UsePicture(16, 16);
    // (0, 0) to (3, 1): x steps of 0.75, y of 0.25: (0,0), (0,0), (1,0), (2,0).
    int plotted = 0;
    g_plotColor = {200, 100, 50};
    FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes));
    DrawThinLineWrap(0, 0, 3, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) plotted += PixelAt(g_image, x, y)[2] == 200 ? 1 : 0;
    EXPECT_EQ(plotted, 3);
    EXPECT_EQ(PixelAt(g_image, 0, 0)[2], 200);
    EXPECT_EQ(PixelAt(g_image, 1, 0)[2], 200);
    EXPECT_EQ(PixelAt(g_image, 2, 0)[2], 200);
    EXPECT_EQ(PixelAt(g_image, 3, 1)[2], 0);
    // Wrapping and clipping across the left edge.
    auto wrapped = Plots(DrawThinLineWrap, 1, 5, -2, 5, {9, 9, 9});
    EXPECT_EQ(wrapped.size(), 3u);
    EXPECT_EQ(wrapped[0][0], 0);
    EXPECT_EQ(wrapped[2][0], 15);
    EXPECT_EQ(Plots(DrawThinLineClip, 1, 5, -2, 5, {9, 9, 9}).size(), 2u);
    // The gradient: 4 points ramp from black to (k x step) >> 16 of the
    // colour, and g_plotColor keeps the last one.
    auto ramp = Plots(DrawGradientLineClip, 2, 3, 6, 3, {255, 128, 40});
    ASSERT_EQ(ramp.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ramp[size_t(k)][4], (k * (255 * 65536 / 4)) >> 16);
        EXPECT_EQ(ramp[size_t(k)][3], (k * (128 * 65536 / 4)) >> 16);
        EXPECT_EQ(ramp[size_t(k)][2], (k * (40 * 65536 / 4)) >> 16);
    }
    EXPECT_EQ(g_plotColor.red, 191);
    EXPECT_EQ(g_plotColor.green, 96);
    EXPECT_EQ(g_plotColor.blue, 30);
    // No points: the colour stays.
    Plots(DrawGradientLineWrap, 4, 4, 4, 4, {1, 2, 3});
    EXPECT_EQ(g_plotColor.red, 1);
}

TEST(Move, ScratchDrawsAndColourSources) {
    UsePicture(100, 100);
    // fullness 20 on 100 x 100: 2000 scratches, three draws each (two
    // without direction), lines of length 0 draw nothing.
    for (int lock : {0, 1}) {
        Record rec(kScratchId, {{"variant", 3}, {"length", 0}, {"lockAngle", lock}});
        for (int generator : {0, 1}) {
            const std::vector<uint8_t> original = Original();
            ScopedHost scoped;
            RenderOver(rec, 1, generator);
            EXPECT_EQ(Picture(), original);
            EXPECT_EQ(scoped.host.progress.size(), 32u);
            const int after = Random(1 << 30);
            Replay(3, generator);
            for (int i = 0; i < 2000; ++i) {
                Random(100);
                Random(100);
                if (!lock) Random(360);
            }
            EXPECT_EQ(Random(1 << 30), after) << lock << generator;
        }
    }
    // Colours come from the image as it was, not from earlier scratches:
    // dense scratches cover nearly every pixel, yet the last one starts in
    // the colour its start pixel had before the effect.
    Record rec(kScratchId, {{"variant", 5}, {"length", 10}, {"lockAngle", 1}, {"fullness", 100}});
    const std::vector<uint8_t> original = Original();
    RenderOver(rec);
    Replay(5, 1);
    int x = 0, y = 0;
    for (int i = 0; i < 10000; ++i) {
        x = Random(100);
        y = Random(100);
    }
    EXPECT_TRUE(SameColour(PixelAt(g_image, x, y), Px(original, x, y)));
    rec["fullness"] = 3;
    // Buffer sources: mapSource n is Buffer n; a buffer that does not exist does nothing.
    rec["mapSource"] = 2;
    const uint32_t fromBuffer = RenderOver(rec);
    rec["mapSource"] = 0;
    EXPECT_NE(RenderOver(rec), fromBuffer);
    for (int missing : {4, -1}) {
        rec["mapSource"] = missing;
        RenderOver(rec);
        EXPECT_EQ(Picture(), original);
    }
    // A negative fullness draws nothing.
    rec["mapSource"] = 0;
    rec["fullness"] = -5;
    RenderOver(rec);
    EXPECT_EQ(Picture(), original);
}

TEST(Move, ClampsAndMendedRecords) {
    UsePicture(100, 60);
    const drawtest::ClampCase cases[] = {
        {kDividerId, "width", 13, 12},      {kDividerId, "height", -1, 7},     {kCarpetId, "xOffset", 50, 49},
        {kCarpetId, "yOffset", -1, 29},     {kOffsetId, "xOffset", 500, 99},   {kOffsetId, "yOffset", -500, -59},
        {kGlassId, "distortion", -1, 99},   {kGlassId, "distortion", 100, 99}, {kScratchId, "length", 100, 99},
        {kScratchId, "length", -7, 99},
    };
    drawtest::ExpectClamps(cases);
    const std::vector<uint8_t> original = Original();
    // Voxel with a height of 0 or below, or a map that does not exist.
    for (auto words : {std::initializer_list<std::pair<const char*, int32_t>>{{"height", 0}},
                       {{"height", -3}}, {{"useMap", 1}, {"bufferIndex", 3}}}) {
        Record rec(kVoxelId, words);
        RenderOver(rec);
        EXPECT_EQ(Picture(), original);
    }
}

TEST(Move, EveryDeformationIsSafeOnTinyCanvasesAndHostileRecords) {
    const int32_t values[] = {INT32_MIN, -129, -1, 0, 1, 129, 1000, INT32_MAX};
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 3}, std::pair{3, 2}, std::pair{9, 8},
                        std::pair{15, 17}}) {
        UsePicture(w, h);
        for (const KindDesc& kind : DeformKinds())
            for (const WordDesc& word : kind.words)
                for (int32_t v : values) {
                    const std::string name = word.name;
                    // Counts of passes and scratches only take time.
                    if ((name == "smoothness" || name == "fullness") && (v > 1000 || v == 129)) continue;
                    Record rec(kind.effectId, {{word.name, v}});
                    for (int seamless : {0, 1}) {
                        RenderOver(rec, seamless, v & 1);
                    }
                }
        // The style's size larger than the canvas scales the working values.
        g_styleWidth = 3000;
        g_styleHeight = 3;
        for (int id : {kKaleidoscopeId, kCarpetId, kGlassId}) {
            Record rec(id);
            RenderOver(rec);
        }
    }
}

TEST(Move, PictureChecksums) {
    UsePicture(45, 37);
    struct Case {
        int kind;
        std::initializer_list<std::pair<const char*, int32_t>> words;
        uint32_t sums[4];  // seamless 1 generator 1, 1/0, 0/1, 0/0
    } cases[] = {
        {kDividerId, {{"width", 2}, {"height", 3}}, {0x69e33755u, 0x69e33755u, 0x69e33755u, 0x69e33755u}},
        {kCarpetId, {{"xOffset", 7}, {"yOffset", 2}}, {0x3fe962dau, 0x3fe962dau, 0x3fe962dau, 0x3fe962dau}},
        {kOffsetId, {{"xOffset", -13}, {"yOffset", 20}}, {0x4c3868cdu, 0x4c3868cdu, 0xbc2da90bu, 0xbc2da90bu}},
        {kFlipId, {{"flipHorizontal", 1}}, {0x4ff0d5a6u, 0x4ff0d5a6u, 0x4ff0d5a6u, 0x4ff0d5a6u}},
        {kGlassId, {{"variant", 31}, {"distortion", 20}, {"smoothness", 2}}, {0x7bfe56b1u, 0x22920407u, 0x309679e5u, 0x2a223c00u}},
        {kVoxelId, {{"height", 6}}, {0x252ce74eu, 0x252ce74eu, 0x252ce74eu, 0x252ce74eu}},
        {kVoxelId, {{"height", 5}, {"useMap", 1}, {"bufferIndex", 2}}, {0x2228b948u, 0x2228b948u, 0x2228b948u, 0x2228b948u}},
        {kScratchId, {{"variant", 8}, {"length", 9}, {"angle", 30}}, {0xa2fb6f47u, 0x7f527b4u, 0xdc63fa8cu, 0xa8d0c4eu}},
        {kScratchId, {{"variant", 2}, {"length", 14}, {"gradientLines", 1}, {"mapSource", 1}, {"lockAngle", 1}},
         {0x6b7bb1ddu, 0xb39db047u, 0xdebbc053u, 0x46e14adau}},
    };
    int row = 0;
    for (const Case& c : cases) {
        int column = 0;
        for (int seamless : {1, 0})
            for (int generator : {1, 0}) {
                Record rec(c.kind, c.words);
                const uint32_t sum = RenderOver(rec, seamless, generator);
                EXPECT_EQ(sum, c.sums[column]) << "case " << row << " column " << column << ": 0x" << std::hex << sum;
                ++column;
            }
        ++row;
    }
}
