// Gradient Map, Pattern and FillEllipse: pinned rings, rows and columns of
// the figures, clamps, whole pictures and records that only a hand-made file
// can hold.
#include <cmath>
#include <numbers>
#include <vector>

#include "catalogue.h"
#include "draw_fixture.h"
#include "ellipse.h"
#include "fx_gradient.h"

using namespace drawtest;

namespace {

constexpr int kPattern = kPatternId, kGradient = kGradientMapId;


// Rows (or columns) of the layer that are entirely white, and the rest black.
std::vector<int> WhiteLines(bool rows) {
    std::vector<int> out;
    const int n = rows ? g_canvasHeight : g_canvasWidth, m = rows ? g_canvasWidth : g_canvasHeight;
    for (int i = 0; i < n; ++i) {
        int lit = 0;
        for (int j = 0; j < m; ++j) lit += rows ? Lit(g_layer, j, i) : Lit(g_layer, i, j);
        EXPECT_TRUE(lit == 0 || lit == m) << i;
        if (lit == m) out.push_back(i);
    }
    return out;
}

std::vector<int> Runs(std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<int> out;
    for (auto [a, b] : ranges)
        for (int i = a; i <= b; ++i) out.push_back(i);
    return out;
}

PixelSet EllipsePixels(int w, int h, bool wrap, int cx, int cy, int rx, int ry) {
    UseCanvas(w, h);
    FillEllipse(g_layer, wrap, cx, cy, rx, ry, 0x00FFFFFFu);
    return LitPixels(g_layer);
}

}  // namespace

TEST(FillEllipse, SpansOfTheWalk) {
    EXPECT_TRUE(EllipsePixels(100, 100, false, 50, 50, 0, 5).empty());
    EXPECT_EQ(EllipsePixels(100, 100, false, 50, 50, 1, 1), (PixelSet{{50, 50}, {51, 50}}));
    // Rows -5 .. 5 around (0, 0), wrapped: row 0 from x = -4 to 5, row -5
    // from -1 to 2.
    const PixelSet s = EllipsePixels(100, 100, true, 0, 0, 5, 5);
    std::set<int> rows;
    for (const auto& p : s) rows.insert(p.second);
    EXPECT_EQ(rows, (std::set<int>{95, 96, 97, 98, 99, 0, 1, 2, 3, 4, 5}));
    auto row = [&](int y) {
        std::vector<int> xs;
        for (const auto& p : s)
            if (p.second == y) xs.push_back(p.first);
        return xs;
    };
    EXPECT_EQ(row(0), (std::vector<int>{0, 1, 2, 3, 4, 5, 96, 97, 98, 99}));
    EXPECT_EQ(row(95), (std::vector<int>{0, 1, 2, 99}));
    // Clipped, only the quarter inside remains.
    const PixelSet clipped = EllipsePixels(100, 100, false, 0, 0, 5, 5);
    for (const auto& p : s) {
        if (p.first <= 5 && p.second <= 5) {
            EXPECT_TRUE(clipped.count(p));
        }
    }
    for (const auto& p : clipped) EXPECT_TRUE(s.count(p));
    // Whole 32-bit pixels are set.
    UseCanvas(10, 10);
    FillEllipse(g_layer, false, 5, 5, 2, 2, 0xA1B2C3D4u);
    uint32_t v;
    std::memcpy(&v, PixelAt(g_layer, 5, 5), 4);
    EXPECT_EQ(v, 0xA1B2C3D4u);
}

TEST(FillEllipse, EveryRadiusIsDefined) {
    // Negative half-axes draw nothing; half-axes above 65535 draw as 65535,
    // in 64-bit arithmetic that no radius overflows.
    EXPECT_TRUE(EllipsePixels(20, 10, true, 5, 5, -1, 4).empty());
    EXPECT_TRUE(EllipsePixels(20, 10, false, 5, 5, 4, INT32_MIN).empty());
    EXPECT_EQ(EllipsePixels(20, 10, false, 5, 5, INT32_MAX, INT32_MAX).size(), 200u);
    for (bool wrap : {true, false}) {
        const PixelSet huge = EllipsePixels(30, 20, wrap, 3, 4, INT32_MAX, 3);
        EXPECT_EQ(huge, EllipsePixels(30, 20, wrap, 3, 4, kMaxEllipseRadius, 3)) << wrap;
        EXPECT_EQ(huge.size(), 30u * 7) << wrap;  // rows 1 .. 7 cover the whole width
        const PixelSet tall = EllipsePixels(30, 20, wrap, 3, 4, 2, 1 << 30);
        EXPECT_EQ(tall, EllipsePixels(30, 20, wrap, 3, 4, 2, kMaxEllipseRadius)) << wrap;
    }
    // Radii whose 32-bit terms would overflow (4 ry^2 rx above 2^31).
    const PixelSet big = EllipsePixels(40, 40, false, 20, 20, 3000, 3000);
    EXPECT_EQ(big.size(), 1600u);
}

TEST(Gradient, ClampsAreWrittenBackByForm) {
    UseCanvas(64, 48);  // big = 64
    const ClampCase cases[] = {
        {kGradient, "factor", 64, 63},        {kGradient, "factor", -1, 63}, {kGradient, "xOffset", -64, -63},
        {kPattern, "horizontalAmount", 17, 16}, {kPattern, "horizontalAmount", -1, 16},
        {kPattern, "verticalAmount", 13, 12}, {kPattern, "yOffset", 48, 47},
        // Not clamped: limited for the run only.
        {kPattern, "thickness", 1000, 1000},  {kPattern, "hardness", 500, 500}, {kPattern, "step", 0, 0},
    };
    ExpectClamps(cases);
    for (int form : {2, 3, 4, -1}) {
        Record rec(kGradient, {{"factor", 5000}, {"form", form}});
        Render(rec, 0, 1);
        EXPECT_EQ(rec["factor"], 5000) << form;
    }
    Record radial(kGradient, {{"factor", 5000}, {"form", 1}});
    Render(radial, 0, 1);
    EXPECT_EQ(radial["factor"], 63);
}

TEST(Gradient, SquareRings) {
    UseCanvas(256, 256);
    // 255 / factor is a floating-point quotient: 255 / 64 = 3.984375 per
    // ring, so the default factor (half the width) reaches 255 at ring 64.
    Record rec(kGradient, {{"factor", 128}, {"blendCode", 0}, {"red", 255}, {"green", 128}, {"blue", 7}});
    Render(rec, 0, 1);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int d = std::min({x, y, 255 - x, 255 - y});
            const double v = std::min(255.0, d * 3.984375);
            const std::array<int, 3> want{int(7 * v / 256), int(128 * v / 256), int(255 * v / 256)};
            ASSERT_EQ(LayerBytes(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(LayerBytes(64, 128)[2], 254);
    EXPECT_EQ(LayerBytes(63, 128)[2], int(255 * (63 * 3.984375) / 256));
    // Odd, narrow and tiny canvases: every pixel has the value of its ring.
    for (auto [w, h] : {std::pair{9, 1}, {1, 9}, {1, 1}, {15, 17}, {40, 7}}) {
        UseCanvas(w, h);
        Record odd(kGradient, {{"factor", 6}, {"blendCode", 0}});
        Render(odd, 1, 1);
        const double inc = static_cast<float>(255 / 3.0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int d = std::min({x, y, w - 1 - x, h - 1 - y});
                double v = 0;
                for (int i = 0; i < d; ++i) v = std::min(255.0, v + inc);
                ASSERT_EQ(LayerBytes(x, y)[0], int(255 * v / 256)) << w << "x" << h << " " << x << "," << y;
            }
    }
}

TEST(Gradient, RadialAndBumps) {
    UseCanvas(60, 40);
    Record radial(kGradient, {{"form", 1}, {"factor", 25}, {"blendCode", 0}, {"red", 200}, {"green", 255},
                              {"blue", 30}});
    Render(radial, 0, 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const int a = std::clamp(static_cast<int>(std::sqrt(double((x - 30) * (x - 30) + (y - 20) * (y - 20))) *
                                                      256 / 25), 0, 255);
            const int v = 255 - a;
            ASSERT_EQ(LayerBytes(x, y), (std::array{v * 30 / 256, v * 255 / 256, v * 200 / 256})) << x << "," << y;
        }
    // Factor 0 draws what an infinite quotient would: only the centre lit.
    radial["factor"] = 0;
    Render(radial, 0, 1);
    EXPECT_EQ(LitPixels(g_layer), (PixelSet{{30, 20}}));

    // Horizontal with factor 255: one half-wave over the whole width.
    Record bump(kGradient, {{"form", 2}, {"factor", 255}, {"blendCode", 0}});
    Render(bump, 0, 1);
    for (int x = 0; x < 60; ++x) {
        const int a = static_cast<int>(std::sin(x * std::numbers::pi / 60) * 255);
        for (int y : {0, 39}) ASSERT_EQ(LayerBytes(x, y)[0], a * 255 / 256) << x;
    }
    // Vertical, half the height, centred.
    bump["form"] = 3;
    bump["factor"] = 128;
    Render(bump, 0, 1);
    const int p = static_cast<int>(40 / (255 / 128.0)), s = (40 - p) / 2;
    for (int y = 0; y < 40; ++y) {
        const int a = s <= y && y <= s + p ? static_cast<int>(std::sin((y - s) * std::numbers::pi / p) * 255) : 0;
        for (int x : {0, 59}) ASSERT_EQ(LayerBytes(x, y)[2], a * 255 / 256) << y;
    }
    // A factor so small that the bump has no width, and a factor of 0.
    for (int f : {1, 0, -5}) {
        bump["factor"] = f;
        Render(bump, 0, 1);
        EXPECT_TRUE(LitPixels(g_layer).empty()) << f;
    }
}

TEST(Gradient, OtherFormsCompositeAnEmptyLayer) {
    UseCanvas(20, 10);
    for (int form : {4, 99, -1}) {
        Record rec(kGradient, {{"form", form}});  // Multiply by default
        FillBytes(g_image, 200, static_cast<size_t>(g_imageBytes));
        g_seamless = 1;
        RunEffect(rec.r);
        EXPECT_TRUE(LitPixels(g_image).empty()) << form;
    }
}

TEST(Pattern, FiguresOnAQuarterGrid) {
    UseCanvas(256, 256);
    for (int seamless : {1, 0}) {
        // Checkerboard: 8 x 8 squares of 32, the first white.
        Record checker(kPattern, {{"pattern", 0}});
        Render(checker, seamless, 1);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(Lit(g_layer, x, y), ((x / 32) + (y / 32)) % 2 == 0) << x << "," << y;
        // Horizontal Lines: rows 0..30, 64..94, ...; the end row excluded.
        Record horizontal(kPattern, {{"pattern", 3}});
        Render(horizontal, seamless, 1);
        EXPECT_EQ(WhiteLines(true), Runs({{0, 30}, {64, 94}, {128, 158}, {192, 222}}));
        // Vertical Lines: columns 0..31, 64..95, ...; the end column included.
        Record vertical(kPattern, {{"pattern", 4}});
        Render(vertical, seamless, 1);
        EXPECT_EQ(WhiteLines(false), Runs({{0, 31}, {64, 95}, {128, 159}, {192, 223}}));
        // Grid: lines at 0, 64, 128 and 192 both ways.
        Record grid(kPattern, {{"pattern", 2}});
        Render(grid, seamless, 1);
        PixelSet expected;
        for (int i = 0; i < 256; ++i)
            for (int l : {0, 64, 128, 192}) {
                expected.emplace(l, i);
                expected.emplace(i, l);
            }
        EXPECT_EQ(LitPixels(g_layer), expected);
        // Bricks: a full line every 32 rows; joints at 0, 64, ... in even
        // rows and 32, 96, ... in odd ones, down to the next line.
        Record bricks(kPattern, {{"pattern", 1}});
        Render(bricks, seamless, 1);
        expected.clear();
        for (int row = 0; row < 8; ++row) {
            for (int x = 0; x < 256; ++x) expected.emplace(x, row * 32);
            for (int j = row % 2 == 0 ? 0 : 32; j < 256; j += 64)
                for (int y = row * 32; y <= row * 32 + 32; ++y) expected.emplace(j, y % 256);
        }
        EXPECT_EQ(LitPixels(g_layer), expected);
    }
}

// An amount of 0 (the clamp's limit on canvases under 4 pixels, or a
// hand-made record) makes the cells infinite where the sizes are floating
// quotients: Checkerboard's first square of a band and a vertical stripe
// span the whole row, a horizontal stripe or a band every row, and the
// circles start beyond the canvas. Bricks and Grid, which divide in
// integers, draw nothing.
TEST(Pattern, AmountsOfZeroDrawWhatTheQuotientsGive) {
    struct Case {
        int w, h, across, down, pattern;
        bool (*lit)(int x, int y, int w, int h);
    };
    const auto all = +[](int, int, int, int) { return true; };
    const auto none = +[](int, int, int, int) { return false; };
    const Case cases[] = {
        // 3 x 2: both amounts clamp to 0.
        {3, 2, 0, 0, 0, all},
        {3, 2, 0, 0, 1, none},
        {3, 2, 0, 0, 2, none},
        {3, 2, 0, 0, 3, [](int, int y, int, int h) { return y < h - 1; }},
        {3, 2, 0, 0, 4, all},
        {3, 2, 0, 0, 5, none},
        // Hand-made records on a 256 x 256 canvas, one amount 0.
        {256, 256, 0, 4, 0, [](int, int y, int, int) { return (y / 32) % 2 == 0; }},
        {256, 256, 4, 0, 0, [](int x, int, int, int) { return (x / 32) % 2 == 0; }},
        {256, 256, 0, 4, 1, none},
        {256, 256, 4, 0, 1, none},
        {256, 256, 0, 4, 2, none},
        {256, 256, 4, 0, 2, none},
        {256, 256, 4, 0, 3, [](int, int y, int, int h) { return y < h - 1; }},
        {256, 256, 0, 4, 4, all},
        {256, 256, 0, 4, 5, none},
        {256, 256, 4, 0, 5, none},
    };
    for (const Case& c : cases) {
        UseCanvas(c.w, c.h);
        Record rec(kPattern, {{"pattern", c.pattern}, {"horizontalAmount", c.across}, {"verticalAmount", c.down}});
        for (int seamless : {1, 0}) {
            Render(rec, seamless, 1);
            EXPECT_EQ(rec["horizontalAmount"], c.across);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(Lit(g_layer, x, y), c.lit(x, y, c.w, c.h))
                        << c.w << "x" << c.h << " amounts " << c.across << "," << c.down << " pattern " << c.pattern
                        << " at " << x << "," << y;
        }
    }
}

TEST(Pattern, CirclesThicknessAndInvert) {
    UseCanvas(64, 48);
    // Filled circles: one ellipse per cell, step pixels from its border.
    Record circles(kPattern, {{"pattern", 5}, {"step", 3}});
    Render(circles, 0, 1);
    PixelSet expected;
    UseCanvas(64, 48);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) FillEllipse(g_layer, false, 8 + 16 * i, 6 + 12 * j, 5, 3, 0xFFFFFFFFu);
    expected = LitPixels(g_layer);
    Render(circles, 0, 1);
    EXPECT_EQ(LitPixels(g_layer), expected);
    uint32_t v;
    std::memcpy(&v, PixelAt(g_layer, 8, 6), 4);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    // A step of half a cell or more draws nothing; so does a negative step
    // (read as unsigned).
    for (int step : {6, 100, -1}) {
        circles["step"] = step;
        Render(circles, 1, 1);
        EXPECT_TRUE(LitPixels(g_layer).empty()) << step;
    }
    // Thick brushes at the edges wrap to the opposite edges, seamless or not.
    Record thick(kPattern, {{"pattern", 2}, {"thickness", 3}});
    Render(thick, 0, 1);
    EXPECT_TRUE(Lit(g_layer, 63, 20));
    EXPECT_TRUE(Lit(g_layer, 20, 47));
    // Exactly 1 inverts all 32 bits; 2 does not.
    Record plain(kPattern, {{"pattern", 4}});
    Render(plain, 1, 1);
    const std::vector<uint8_t> layer(g_layer, g_layer + g_imageBytes);
    plain["invert"] = 2;
    Render(plain, 1, 1);
    EXPECT_EQ(0, std::memcmp(layer.data(), g_layer, layer.size()));
    plain["invert"] = 1;
    Render(plain, 1, 1);
    for (size_t i = 0; i < layer.size(); ++i) ASSERT_EQ(g_layer[i], static_cast<uint8_t>(~layer[i])) << i;
}

TEST(Gradient, PictureChecksums) {
    UseCanvas(45, 37);
    const PictureCase cases[] = {
        {kGradient, {{"factor", 18}}, {0x1d9bd15u, 0x1d9bd15u, 0x1d9bd15u, 0x1d9bd15u}},
        {kGradient, {{"form", 1}, {"factor", 30}, {"red", 90}, {"blendCode", 0}, {"xOffset", 11}},
         {0xbb68291cu, 0xbb68291cu, 0x293b5436u, 0x293b5436u}},
        {kGradient, {{"form", 2}, {"factor", 170}, {"green", 10}, {"blendCode", 12}, {"transparency", 90}},
         {0xf83037c9u, 0xf83037c9u, 0xf83037c9u, 0xf83037c9u}},
        {kGradient, {{"form", 3}, {"factor", 300}, {"blendCode", 0}}, {0xb92e0933u, 0xb92e0933u, 0xb92e0933u, 0xb92e0933u}},
        {kPattern, {{"pattern", 0}, {"horizontalAmount", 3}, {"verticalAmount", 5}, {"thickness", 2}}, {0x30c1ec4fu, 0x30c1ec4fu, 0x30c1ec4fu, 0x30c1ec4fu}},
        {kPattern, {{"pattern", 1}, {"horizontalAmount", 5}, {"verticalAmount", 2}, {"step", 3}, {"yOffset", -9}},
         {0x89031bbcu, 0x89031bbcu, 0x868f4a85u, 0x868f4a85u}},
        {kPattern, {{"pattern", 2}, {"horizontalAmount", 7}, {"verticalAmount", 3}, {"thickness", 4},
                    {"hardness", 80}}, {0xce76c42cu, 0xce76c42cu, 0xce76c42cu, 0xce76c42cu}},
        {kPattern, {{"pattern", 3}, {"verticalAmount", 9}, {"invert", 1}}, {0x36e33475u, 0x36e33475u, 0x36e33475u, 0x36e33475u}},
        {kPattern, {{"pattern", 4}, {"horizontalAmount", 11}, {"thickness", 3}, {"step", 2}}, {0x45f3ab84u, 0x45f3ab84u, 0x45f3ab84u, 0x45f3ab84u}},
        {kPattern, {{"pattern", 5}, {"horizontalAmount", 3}, {"verticalAmount", 2}, {"step", 2},
                    {"blendCode", 5}}, {0x473e1bb5u, 0x473e1bb5u, 0x473e1bb5u, 0x473e1bb5u}},
    };
    ExpectPictures(cases, "gradient");
}
