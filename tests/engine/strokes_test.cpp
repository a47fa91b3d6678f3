// Lines, Points, Circles and Rectangles: clamps, draw order, geometry, whole
// pictures, tiling, and records that only a hand-made file can hold.
#include <cmath>
#include <vector>

#include "catalogue.h"
#include "draw_fixture.h"

using namespace drawtest;

namespace {

constexpr int kLines = kLinesId, kCircles = kCirclesId, kRectangles = kRectanglesId, kPoints = kPointsId;

}  // namespace

// Each case names a kind, a word, the value stored before the run and the value the record must
// hold after it. On this 64 x 48 canvas lengths, radii and sizes come back as 63 whether they were
// -1, 64 or 1000. Offsets keep their sign and stop at 63 across and 47 down: xOffset 500 gives 63,
// yOffset -500 gives -47, and Points' xOffset -64 gives -63.
TEST(Strokes, ClampsAreWrittenBack) {
    UseCanvas(64, 48);  // big = 64
    const ClampCase cases[] = {
        {kLines, "length", -1, 63},           {kLines, "length", 1000, 63},
        {kLines, "length", 63, 63},           {kLines, "xOffset", 500, 63},
        {kLines, "yOffset", -500, -47},       {kCircles, "maxRadius", -1, 63},
        {kCircles, "additionalValue", -1, 63}, {kRectangles, "width", -1, 63},
        {kRectangles, "height", 64, 63},      {kPoints, "xOffset", -64, -63},
        {kPoints, "yOffset", 48, 47},
        // Not clamped by the executor: limited for the run, stored as they were.
        {kLines, "thickness", 1000, 1000},    {kPoints, "hardness", -500, -500},
        {kCircles, "step", INT32_MIN, INT32_MIN},
    };
    ExpectClamps(cases);
}

// Each case sets some words of a default record and gives the four checksums ExpectPictures
// compares against. These are fixed results, not derived ones, so any change to draw order,
// clamping or geometry shows up here as a mismatch.
TEST(Strokes, PictureChecksums) {
    UseCanvas(64, 48);
    const PictureCase cases[] = {
        {kLines, {{"variant", 5}}, {0xfb5a2f43u, 0xbcc70170u, 0x282b53a8u, 0x293d456cu}},
        {kLines, {{"variant", 9}, {"thickness", 4}, {"hardness", 70}, {"step", 3}, {"lock", 1},
                  {"blendCode", 12}, {"transparency", 180}}, {0x3cffbf8fu, 0xfd1a4fc9u, 0xd98fdf33u, 0xabe9e395u}},
        {kPoints, {{"variant", 5}}, {0xa4c4e736u, 0xbca80827u, 0xdd2266a4u, 0xdb4d9d10u}},
        {kPoints, {{"variant", 11}, {"thickness", 5}, {"hardness", 30}, {"amount", 40}, {"red", 90}},
         {0xb689ac9bu, 0x471a11f7u, 0x3c49c497u, 0x23dc8d65u}},
        {kCircles, {{"variant", 5}, {"amount", 12}}, {0xd368f6d0u, 0x76fa0214u, 0xa21f700du, 0xe418ba62u}},
        {kCircles, {{"variant", 3}, {"amount", 6}, {"filled", 1}, {"thickness", 3}, {"maxRadius", 12},
                    {"additionalValue", 2}, {"step", 2}}, {0xcee8354eu, 0xf970bc32u, 0xe137ff97u, 0xee869c30u}},
        {kRectangles, {{"variant", 5}, {"amount", 20}}, {0xa309542au, 0x4cca84c1u, 0x1e907182u, 0x76cef0ffu}},
        {kRectangles, {{"variant", 8}, {"amount", 7}, {"filled", 1}, {"thickness", 2}, {"width", 30},
                       {"height", 9}, {"fixedColors", 1}, {"green", 40}}, {0xe46172bau, 0x56bf09e3u, 0xc55bf84au, 0x9d49642au}},
    };
    ExpectPictures(cases, "strokes");
}

// With seamless wrapping, a picture rendered with an offset of (7, -4) must equal the unshifted
// picture moved by that amount and wrapped at the edges. This is checked for each of the four
// kinds on the same record.
TEST(Strokes, SeamlessPictureShiftsWithTheOffset) {
    UseCanvas(40, 30);
    for (int kind : {kLines, kPoints, kCircles, kRectangles}) {
        Record rec(kind, {{"variant", 4}, {"amount", 15}, {"thickness", 3}});
        ExpectShiftedByOffset(rec, 7, -4);
    }
}

// The test replays the random stream in the render's own order: the colour draws, then x in 0..31,
// y in 0..23, then the angle. It runs once with each generator, 1 first.
TEST(Lines, LengthZeroAndLockedAngleFollowTheDraws) {
    UseCanvas(32, 24);
    for (int generator : {1, 0}) {
        // Length 0: every line is one point at its start.
        Record rec(kLines, {{"variant", 21}, {"amount", 12}, {"length", 0}, {"fixedColors", 1}});
        // This render is not seamless. A length 0 line is a single in-range point, so there is
        // nothing to wrap.
        Render(rec, 0, generator);
        Replay(21, generator);
        PixelSet expected;
        for (int i = 0; i < 12; ++i) {
            SkipColorDraws();
            const int x = Random(32), y = Random(24);
            // The angle is still drawn although a point has none. Leaving this draw out would move
            // every later stroke's x and y.
            Random(360);
            expected.emplace(x, y);
        }
        EXPECT_EQ(LitPixels(g_image), expected) << generator;

        // Locked at 90 degrees, seamless: horizontal, pointing right, wrapped.
        Record locked(kLines, {{"variant", 22}, {"amount", 4}, {"length", 9}, {"lock", 1}, {"angle", 90},
                               {"fixedColors", 1}});
        // This render is seamless, so a line that starts near the right edge wraps to column 0.
        Render(locked, 1, generator);
        Replay(22, generator);
        expected.clear();
        for (int i = 0; i < 4; ++i) {
            // The loop has no angle draw: with lock set the render takes the angle word and
            // consumes no Random(360).
            SkipColorDraws();
            const int x = Random(32), y = Random(24);
            // k runs 0..9, so a length of 9 lights 10 pixels. For example, x = 28 lights columns
            // 28..31 and 0..5.
            for (int k = 0; k <= 9; ++k) expected.emplace(Mod(x + k, 32), y);
        }
        EXPECT_EQ(LitPixels(g_image), expected) << generator;
    }
}

TEST(Lines, LockedAtNinetyClippedLeansWhereTheStartIsAboveTheImage) {
    UseCanvas(32, 24);
    Record rec(kLines, {{"variant", 30}, {"amount", 40}, {"length", 20}, {"lock", 1}, {"angle", 90},
                        {"fixedColors", 1}});
    Render(rec, 0, 1);
    Replay(30, 1);
    PixelSet expected;
    int leaning = 0;
    for (int i = 0; i < 40; ++i) {
        SkipColorDraws();
        // Starts reach 10 pixels past every edge: x in -10..41, y in -10..33. Some lines therefore
        // begin above the image and are clipped.
        const int x = Random(52) - 10, y = Random(44) - 10;
        const StrokePoint end = StrokeEnd(x, y, 20, 90);
        EXPECT_EQ(end.x, x + 20);
        // y + 20 cos 90 degrees truncates toward zero: one row down when y < 0.
        EXPECT_EQ(end.y, y < 0 ? y + 1 : y) << y;
        // This counts the starts with a negative row, so the EXPECT_GT below proves at least one
        // leaning line was actually checked. For example, y = -3 ends at row -2.
        leaning += y < 0;
        // A step of 1 makes WalkLine visit every pixel between the two ends.
        g_lineStep = 1;
        WalkLine(x, y, end.x, end.y, [&](int px, int py) {
            // Pixels outside 32 x 24 are dropped, not wrapped, because this render is not
            // seamless.
            if (px >= 0 && py >= 0 && px < 32 && py < 24) expected.emplace(px, py);
        });
    }
    EXPECT_GT(leaning, 0);
    EXPECT_EQ(LitPixels(g_image), expected);
}

// The same variant is rendered with random colours and then with fixed ones. The lit pixels must
// match, so the colour choice may not change the positions or sizes drawn.
TEST(Strokes, FixedColoursKeepTheGeometry) {
    UseCanvas(48, 40);
    for (int kind : {kLines, kPoints, kCircles, kRectangles}) {
        Record rec(kind, {{"variant", 13}, {"amount", 25}, {"fixedColors", 0}});
        Render(rec, 0, 1);
        const PixelSet random = LitPixels(g_image);
        rec["fixedColors"] = 1;
        Render(rec, 0, 1);
        EXPECT_EQ(LitPixels(g_image), random) << kind;
        // A pair of empty pictures would match trivially, so each kind must light something.
        EXPECT_FALSE(random.empty());
    }
}

// Each channel is drawn as Random(word), which gives 0 .. word - 1. Green 255 reaches at most 254,
// blue 128 at most 127, and red 0 stays 0. The bytes are read in the order blue, green, red.
TEST(Points, RandomChannelsStayBelowTheirWord) {
    UseCanvas(64, 64);
    Record rec(kPoints, {{"variant", 2}, {"amount", 3000}, {"red", 0}, {"green", 255}, {"blue", 128}});
    Render(rec, 1, 1);
    int maxGreen = 0, maxBlue = 0;
    for (int i = 0; i < g_pixelCount; ++i) {
        const uint8_t* p = g_image + i * 4;
        EXPECT_EQ(p[2], 0);
        maxBlue = std::max<int>(maxBlue, p[0]);
        maxGreen = std::max<int>(maxGreen, p[1]);
    }
    // With 3000 points, the exact equalities show the top value is reached and that the bound is
    // exclusive.
    EXPECT_EQ(maxGreen, 254);
    EXPECT_EQ(maxBlue, 127);
}

// Each case lists, in order, the octant positions the walk yields for that radius and step. A step
// of 2 skips x = 1 for radius 3.
TEST(Circles, OutlineWalk) {
    struct Case {
        int r, step;
        std::vector<std::pair<int, int>> positions;  // each gives its eight mirror points
    };
    const Case cases[] = {
        {3, 1, {{0, 3}, {1, 3}, {2, 2}, {4, 0}}},
        {3, 2, {{0, 3}, {2, 2}, {4, 0}}},
        {0, 1, {{0, 0}, {2, -2}}},
        {10, 1, {{0, 10}, {1, 10}, {2, 10}, {3, 9}, {4, 9}, {5, 8}, {6, 8}, {7, 7}, {9, 5}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> got, expected;
        // The centre (100, 200) keeps every mirrored point positive. The order of the eight
        // mirrors in the next loop is the order the walk reports them.
        WalkCircleOutline(100, 200, c.r, c.step, [&](int x, int y) { got.emplace_back(x, y); });
        for (auto [x, y] : c.positions)
            for (auto p : {std::pair{x, -y}, {-x, -y}, {x, y}, {-x, y}, {-y, -x}, {y, -x}, {-y, x}, {y, x}})
                expected.emplace_back(100 + p.first, 200 + p.second);
        EXPECT_EQ(got, expected) << "radius " << c.r << " step " << c.step;
    }
    // Radii whose square passes 2^31: every point of the walk lies on the circle.
    const int r = 65000;
    int64_t count = 0;
    double worst = 0;
    WalkCircleOutline(0, 0, r, 1, [&](int x, int y) {
        ++count;
        worst = std::max(worst, std::fabs(std::sqrt(double(x) * x + double(y) * y) - r));
    });
    EXPECT_LT(worst, 1.0);
    // One octant of radius 65000 has about 65000 / sqrt 2, roughly 45962 steps. More than 8 x
    // 45000 points means nearly every step was emitted.
    EXPECT_GT(count, 8 * 45000);
}

TEST(Circles, OneCircleOutlinedAndFilled) {
    UseCanvas(30, 30);
    for (int filled : {0, 1}) {
        // maxRadius 1 makes the random part 0: the radius is additionalValue.
        Record rec(kCircles, {{"variant", 6}, {"amount", 1}, {"maxRadius", 1}, {"additionalValue", 5},
                              {"fixedColors", 1}, {"filled", filled}});
        // The render is seamless with generator 0, so the expected pixels wrap through Mod on the
        // 30 x 30 canvas.
        Render(rec, 1, 0);
        Replay(6, 0);
        SkipColorDraws();
        const int cx = Random(30), cy = Random(30);
        PixelSet expected;
        if (filled == 0) {
            WalkCircleOutline(cx, cy, 5, 1, [&](int x, int y) { expected.emplace(Mod(x, 30), Mod(y, 30)); });
        } else {
            // Rows cy - 4 .. cy + 4 with half-widths ceil(sqrt(25 - j^2)); rows cy +- 5 stay empty.
            const int half[5] = {5, 5, 5, 4, 3};
            for (int j = -4; j <= 4; ++j)
                for (int x = -half[std::abs(j)]; x <= half[std::abs(j)]; ++x)
                    expected.emplace(Mod(cx + x, 30), Mod(cy + j, 30));
        }
        EXPECT_EQ(LitPixels(g_image), expected) << filled;
    }
}

// Width 6 and height 4 span 7 columns. Filled 1 lights rows 0..3, which is 28 pixels. Filled 0 and
// 2 both draw the outline over rows 0..4: 7 + 7 + 3 + 3 = 20 pixels.
TEST(Rectangles, FilledRowsAndOutline) {
    UseCanvas(40, 40);
    struct Case {
        int filled, rows;
    };
    for (const Case c : {Case{1, 4}, Case{0, 5}, Case{2, 5}}) {
        Record rec(kRectangles, {{"variant", 17}, {"amount", 1}, {"width", 6}, {"height", 4},
                                 {"fixedColors", 1}, {"filled", c.filled}});
        Render(rec, 1, 1);
        Replay(17, 1);
        SkipColorDraws();
        const int x0 = Random(40), y0 = Random(40);
        PixelSet expected;
        for (int j = 0; j < c.rows; ++j)
            for (int i = 0; i <= 6; ++i)
                if (c.filled == 1 || j == 0 || j == 4 || i == 0 || i == 6)
                    expected.emplace(Mod(x0 + i, 40), Mod(y0 + j, 40));
        EXPECT_EQ(LitPixels(g_image), expected) << c.filled;
    }
}

TEST(Strokes, HandMadeRecordsRunClean) {
    // On canvases of 1 x 1, 1 x 9 and 15 x 17 only the completion of each render is checked, in
    // both modes and for thin and thick strokes.
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {15, 17}}) {
        UseCanvas(w, h);
        for (int kind : {kLines, kPoints, kCircles, kRectangles})
            for (int seamless : {1, 0}) {
                Record plain(kind, {{"variant", 3}, {"amount", 20}});
                Render(plain, seamless, 1);
                Record thick(kind, {{"variant", 3}, {"amount", 5}, {"thickness", 5}});
                Render(thick, seamless, 0);
            }
    }
    UseCanvas(24, 20);
    const std::initializer_list<std::pair<const char*, int32_t>> hostile[] = {
        {{"thickness", 1000}}, {{"thickness", -5}}, {{"thickness", INT32_MIN}},
        {{"hardness", 500}},   {{"hardness", -500}}, {{"hardness", INT32_MAX}},
        {{"red", INT32_MIN}, {"green", INT32_MAX}, {"blue", -1}},
        {{"amount", -5}},      {{"transparency", 9999}, {"blendCode", 99}},
    };
    for (int kind : {kLines, kPoints, kCircles, kRectangles})
        for (const auto& words : hostile)
            for (int seamless : {1, 0}) {
                Record rec(kind, words);
                // This caps the run at 30 strokes. The -5 case is kept as it is, since min(-5, 30)
                // is -5.
                rec["amount"] = std::min(rec["amount"], 30);
                Render(rec, seamless, 1);
                // Limited for the run only: the record keeps what it held.
                for (const auto& [name, value] : words) {
                    // amount was overwritten just above, so it cannot be compared with the
                    // hand-made value.
                    if (std::string(name) == "amount") continue;
                    EXPECT_EQ(rec[name], value) << name;
                }
            }
    const std::initializer_list<std::pair<const char*, int32_t>> lineHostile[] = {
        {{"step", 0}}, {{"step", -1}}, {{"step", INT32_MIN}}, {{"angle", INT32_MAX}}, {{"angle", INT32_MIN}},
    };
    for (int kind : {kLines, kCircles, kRectangles})
        for (const auto& words : lineHostile) {
            // The angle cases run only for lines.
            if (kind != kLines && std::string(words.begin()->first) == "angle") continue;
            Record rec(kind, words);
            rec["amount"] = 10;
            Render(rec, 0, 0);
            Render(rec, 1, 1);
        }
    // A maxRadius of 0 draws radius additionalValue through Random(0) = 0.
    Record zero(kCircles, {{"maxRadius", 0}, {"amount", 4}});
    Render(zero, 1, 1);
    Render(zero, 1, 0);
    // Thickness 1000 draws as 64.
    UseCanvas(150, 140);
    Record huge(kPoints, {{"variant", 9}, {"amount", 3}, {"thickness", 1000}});
    Record limit(kPoints, {{"variant", 9}, {"amount", 3}, {"thickness", 64}});
    // Thickness 1000 must draw exactly like thickness 64. The 150 x 140 canvas holds a 64-pixel
    // stamp without every point reaching an edge.
    EXPECT_EQ(Render(huge, 0, 1), Render(limit, 0, 1));
}

TEST(Circles, RadiusSquaresBeyond32Bits) {
    // Radii up to 65534 come from 32767 + 32767. Their squares reach about 4.29e9, beyond 32 bits.
    UseCanvas(32768, 1);  // big - 1 = 32767: radii up to 65534
    Record rec(kCircles, {{"variant", 1}, {"amount", 2}, {"maxRadius", -1}, {"additionalValue", -1}});
    Render(rec, 0, 1);
    // -1 is written back as the largest legal value, as it became 63 on the 64 x 48 canvas.
    EXPECT_EQ(rec["maxRadius"], 32767);
    EXPECT_EQ(rec["additionalValue"], 32767);
}
