// Splines, Worms, Fibers and Trees: clamps, draw order, geometry, whole
// pictures, tiling, and records that only a hand-made file can hold.
#include <cmath>
#include <vector>

#include "catalogue.h"
#include "fx_curves.h"
#include "draw_fixture.h"

using namespace drawtest;

namespace {

// Short aliases for the four catalogue ids.
constexpr int kSplines = kSplinesId, kWorms = kWormsId, kTrees = kTreesId, kFibers = kFibersId;

// Adds a point as a thickness-1 stamp would draw it (wrapped or clipped).
void AddPoint(PixelSet& set, int x, int y, bool wrap) {
    // Mod brings negative coordinates back into the canvas; without wrapping, points off the
    // canvas are dropped.
    if (wrap) {
        set.emplace(Mod(x, g_canvasWidth), Mod(y, g_canvasHeight));
    } else if (x >= 0 && y >= 0 && x < g_canvasWidth && y < g_canvasHeight) {
        set.emplace(x, y);
    }
}

void AddLine(PixelSet& set, int x1, int y1, int x2, int y2, bool wrap) {
    // g_lineStep is fixed at 1 before the walk, the step the expected thickness-1 lines use.
    g_lineStep = 1;
    WalkLine(x1, y1, x2, y2, [&](int x, int y) { AddPoint(set, x, y, wrap); });
}

}  // namespace

TEST(Curves, ClampsAreWrittenBack) {
    UseCanvas(64, 48);  // big = 64
    // On 64 by 48 the lengths stop at 64 and the x offset at 63 (width - 1). The y offset stops at
    // -47, Fibers range at 32 and bend at 16, and tree size at 63. Each case gives the stored
    // value and the value expected back after the run.
    const ClampCase cases[] = {
        {kSplines, "maxLength", -1, 64},  {kSplines, "maxLength", 64, 64}, {kSplines, "xOffset", 99, 63},
        {kWorms, "maxLength", 1000, 64},  {kWorms, "yOffset", -48, -47},   {kFibers, "range", -1, 32},
        {kFibers, "range", 33, 32},       {kFibers, "bend", -1, 16},       {kFibers, "bend", 17, 16},
        {kFibers, "xOffset", -70, -63},   {kTrees, "size", -1, 63},        {kTrees, "size", 64, 63},
        {kTrees, "yOffset", 50, 47},
        // Limited for the run only, stored as they were.
        {kSplines, "knots", 1000, 1000},  {kSplines, "quality", 1000, 1000}, {kTrees, "pomp", 200, 200},
        {kTrees, "branches", 30, 30},     {kWorms, "twirl", -7, -7},
    };
    ExpectClamps(cases);
}

TEST(Curves, PictureChecksums) {
    UseCanvas(64, 48);
    // The four checksums per case are fixed expected pictures. Any change in drawing order, random
    // draws or blending changes them.
    const PictureCase cases[] = {
        {kSplines, {{"variant", 5}, {"maxLength", 40}}, {0xefeecebdu, 0xf93549fcu, 0xc4b7c121u, 0x14d98cbu}},
        {kSplines, {{"variant", 12}, {"knots", 7}, {"quality", 30}, {"thickness", 3}, {"hardness", 80},
                    {"step", 2}, {"blendCode", 2}}, {0x5145af8bu, 0xa63a9fb8u, 0x5294b64du, 0x6f1bef5bu}},
        {kWorms, {{"variant", 5}, {"maxLength", 50}}, {0xb95a57dcu, 0x39703180u, 0xe25beaafu, 0xfbf723fu}},
        {kWorms, {{"variant", 7}, {"amount", 9}, {"twirl", 2}, {"thickness", 4}, {"fixedColors", 1},
                  {"red", 30}}, {0xd03135c6u, 0x1c0996c6u, 0x92d9337cu, 0xf6186605u}},
        {kFibers, {{"variant", 5}, {"range", 12}, {"bend", 4}}, {0x47ad3a65u, 0xee4ebd75u, 0xc4c2d5ecu, 0xc3c91045u}},
        {kFibers, {{"variant", 3}, {"range", 9}, {"bend", 6}, {"spot", 3}, {"thickness", 2}, {"step", 2},
                   {"green", 90}}, {0xe825c7cau, 0xdbf703cbu, 0xe95fcc2fu, 0xf24dece7u}},
        {kTrees, {{"variant", 5}, {"size", 12}}, {0x7fdf2f73u, 0xb82cf755u, 0x987a9749u, 0xd60233f4u}},
        {kTrees, {{"variant", 14}, {"amount", 5}, {"size", 20}, {"branches", 5}, {"pomp", 70},
                  {"angle", 180}, {"thickness", 2}, {"step", 2}}, {0x6d977eb8u, 0xf1ac0ae6u, 0xdd2023b1u, 0x9982aad7u}},
    };
    ExpectPictures(cases, "curves");
}

TEST(Curves, SeamlessPictureShiftsWithTheOffset) {
    UseCanvas(40, 30);
    for (int kind : {kSplines, kWorms, kFibers, kTrees}) {
        Record rec(kind, {{"variant", 4}, {"thickness", 2}});
        // Range 10 gives the mesh four columns on the 40-wide canvas.
        if (kind == kFibers) rec["range"] = 10;
        ExpectShiftedByOffset(rec, -9, 13);
    }
}

TEST(Splines, QualityTwoIsTheChordOfTheControlPoints) {
    UseCanvas(50, 40);
    for (int seamless : {1, 0}) {
        Record rec(kSplines, {{"variant", 8}, {"amount", 3}, {"knots", 5}, {"quality", 2}, {"maxLength", 30},
                              {"fixedColors", 1}});
        Render(rec, seamless, 1);
        // After Replay, Random yields the rendered picture's draws in order, and the loop repeats
        // them to predict the pixels.
        Replay(8, 1);
        PixelSet expected;
        for (int i = 0; i < 3; ++i) {
            SkipColorDraws();
            int x = Random(50), y = Random(40);
            Random(5);  // the two discarded draws
            Random(5);
            const int x0 = x, y0 = y;
            int x4 = 0, y4 = 0;
            for (int k = 0; k < 5; ++k) {  // the step after the last point is drawn too
                x4 = x, y4 = y;
                x += Random(30) - 15;
                y += Random(30) - 15;
            }
            // Quality 2 draws only the chord from the first control point to the fifth. The sixth
            // position, reached by the last step, is computed but unused.
            AddLine(expected, x0, y0, x4, y4, seamless == 1);
        }
        EXPECT_EQ(LitPixels(g_image), expected) << seamless;
    }
}

TEST(Worms, TwirlOneWalksDiagonallyUpLeft) {
    UseCanvas(30, 20);
    for (int generator : {1, 0}) {
        Record rec(kWorms, {{"variant", 3}, {"amount", 4}, {"twirl", 1}, {"maxLength", 12}, {"fixedColors", 1}});
        Render(rec, 1, generator);
        Replay(3, generator);
        PixelSet expected;
        for (int i = 0; i < 4; ++i) {
            const int x = Random(30), y = Random(20);
            const int n = Random(12);
            for (int k = 0; k < n; ++k) {
                // Twirl 1 moves one pixel up and left per step, wrapped because the picture is
                // seamless.
                AddPoint(expected, x - k, y - k, true);
                // Each step makes four more draws that do not move the worm.
                for (int d = 0; d < 4; ++d) Random(1);
            }
        }
        EXPECT_EQ(LitPixels(g_image), expected) << generator;
    }
    // Random colours make three more draws per worm: the shapes change.
    Record fixed(kWorms, {{"variant", 3}, {"amount", 6}, {"fixedColors", 1}});
    // With the same seed, fixed colours and random colours must still give different pixel sets,
    // because the colour draws shift every later draw.
    Render(fixed, 0, 1);
    const PixelSet a = LitPixels(g_image);
    fixed["fixedColors"] = 0;
    Render(fixed, 0, 1);
    EXPECT_NE(LitPixels(g_image), a);
}

TEST(Fibers, MeshTilesAcrossTheEdges) {
    UseCanvas(40, 24);
    // Range 8 on 40 by 24 gives 5 columns and 3 rows of mesh points.
    const int range = 8, bend = 3, nx = 5, ny = 3;
    for (int seamless : {1, 0}) {
        Record rec(kFibers, {{"variant", 19}, {"range", range}, {"bend", bend}});
        Render(rec, seamless, 1);
        Replay(19, 1);
        std::pair<int, int> p[nx + 1][ny + 1];
        for (int j = 0; j <= ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                if (j < ny) {
                    // Each point is jittered by Random(2 * bend) - bend around (i * range, j *
                    // range), drawing x before y, row after row.
                    p[i][j].first = Random(2 * bend) + i * range - bend;
                    p[i][j].second = Random(2 * bend) + j * range - bend;
                } else {
                    // The extra row repeats row 0 moved down by the canvas height, and the extra
                    // column repeats column 0 moved right by the width. The last cells therefore
                    // join the first across the edges.
                    p[i][ny] = {p[i][0].first, p[i][0].second + 24};
                }
            }
            p[nx][j] = {p[0][j].first + 40, p[0][j].second};
        }
        PixelSet expected;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // Each cell draws its edge to the right and its edge downward, so every point
                // joins its right and lower neighbours.
                AddLine(expected, p[i][j].first, p[i][j].second, p[i + 1][j].first, p[i + 1][j].second,
                        seamless == 1);
                AddLine(expected, p[i][j].first, p[i][j].second, p[i][j + 1].first, p[i][j + 1].second,
                        seamless == 1);
            }
        EXPECT_EQ(LitPixels(g_image), expected) << seamless;
        if (seamless == 1) {
            // Every column and row is crossed: the fibres close across the edges.
            for (int x = 0; x < 40; ++x) {
                int n = 0;
                for (int y = 0; y < 24; ++y) n += Lit(g_image, x, y);
                // Each of the three rows of horizontal fibres crosses every column, so every
                // column has at least 3 lit pixels.
                EXPECT_GE(n, ny) << x;
            }
        }
    }
}

TEST(Fibers, RangeWithoutColumnsDrawsNothing) {
    UseCanvas(10, 60);  // range is at most 30 here
    // The checksum of the canvas before anything is drawn; ranges 11 and 30 exceed the 10-pixel
    // width, so no fibre column fits.
    const uint32_t black = Checksum(g_image);
    for (int range : {11, 30, 0}) {
        Record rec(kFibers, {{"range", range}, {"transparency", 255}});
        EXPECT_EQ(Render(rec, 1, 1), black) << range;
        EXPECT_EQ(Render(rec, 0, 0), black) << range;
    }
}

TEST(Trees, BranchTable) {
    TreeBranch t[kMaxTreeBranches];
    // One level: trunk and two children at +-45 degrees, two thirds along.
    ASSERT_EQ(GrowTree(10, 10, 30, 0, 1, 1.5f, t), 3);
    EXPECT_EQ(t[0].x2, 10);
    EXPECT_EQ(t[0].y2, 40);
    for (int n : {1, 2}) {
        EXPECT_EQ(t[n].x1, 10);
        EXPECT_EQ(t[n].y1, 30);
        EXPECT_EQ(t[n].angle, n == 1 ? 45 : -45);
        const StrokePoint e = StrokeEnd(10, 30, 20, t[n].angle);
        EXPECT_EQ(t[n].x2, e.x);
        EXPECT_EQ(t[n].y2, e.y);
    }
    // Ten levels give 2^11 - 1 = 2047 branches; zero or negative levels give the trunk alone.
    EXPECT_EQ(GrowTree(0, 0, 50, 0, 10, 1.5f, t), 2047);
    EXPECT_EQ(GrowTree(0, 0, 50, 0, 0, 1.5f, t), 1);
    EXPECT_EQ(GrowTree(0, 0, 50, 0, -4, 1.5f, t), 1);
    // Children of branch n are 2n + 1 and 2n + 2, at the parent's angle +-45.
    GrowTree(3, 4, 40, 10, 4, 1.5f, t);
    for (int n = 0; n < 15; ++n) {
        EXPECT_EQ(t[2 * n + 1].angle, t[n].angle + 45);
        EXPECT_EQ(t[2 * n + 2].angle, t[n].angle - 45);
    }
    // Pomp 100 (divisor 1): children start at their parent's end, same length.
    GrowTree(5, 5, 16, 90, 3, 1.0f, t);
    for (int n = 1; n < 15; ++n) {
        const TreeBranch& parent = t[(n - 1) / 2];
        EXPECT_EQ(t[n].x1, parent.x2);
        EXPECT_EQ(t[n].y1, parent.y2);
        const StrokePoint e = StrokeEnd(t[n].x1, t[n].y1, 16, t[n].angle);
        EXPECT_EQ(t[n].x2, e.x);
        EXPECT_EQ(t[n].y2, e.y);
    }
    // Pomp 1: 199 / single(1.99) is 99.9999995 in double precision, so the
    // children measure 99 (single precision would round the quotient to 100).
    const float divisor = static_cast<float>(99 * 0.01 + 1.0);
    GrowTree(0, 0, 199, -45, 1, divisor, t);
    // The trunk is at -45, so the first child at -45 + 45 points along +y.
    EXPECT_EQ(t[1].angle, 0);
    EXPECT_EQ(t[1].y2 - t[1].y1, 99);
    EXPECT_EQ(t[1].x2, t[1].x1);
    // The fork point divides in single precision: 199 / 1.99 rounds to 100.
    GrowTree(0, 0, 199, 0, 1, divisor, t);
    EXPECT_EQ(t[0].y2, 199);
    EXPECT_EQ(t[1].y1, 100);
    EXPECT_EQ(t[1].x1, 0);
}

TEST(Trees, OneTreeFollowsTheDraws) {
    UseCanvas(40, 40);
    for (int seamless : {1, 0}) {
        Record rec(kTrees, {{"variant", 9}, {"amount", 2}, {"size", 12}, {"branches", 1}, {"pomp", 100},
                            {"angle", 30}, {"fixedColors", 1}});
        Render(rec, seamless, 0);
        Replay(9, 0);
        PixelSet expected;
        for (int i = 0; i < 2; ++i) {
            SkipColorDraws();
            int x, y;
            if (seamless == 1) {
                x = Random(40);
                y = Random(40);
            } else {
                // Without wrapping, trees may start up to 6 pixels off any edge: -6 to 45 on a 40
                // canvas.
                x = Random(52) - 6;
                y = Random(52) - 6;
            }
            // The angle word, 30, is added to a draw below 360.
            const int a = Random(360) + 30;
            TreeBranch t[3];
            // Pomp 100 gives divisor 1.0 and one level gives three branches, each drawn as a line.
            ASSERT_EQ(GrowTree(x, y, 12, a, 1, 1.0f, t), 3);
            for (const TreeBranch& b : t) AddLine(expected, b.x1, b.y1, b.x2, b.y2, seamless == 1);
        }
        EXPECT_EQ(LitPixels(g_image), expected) << seamless;
    }
}

TEST(Curves, HandMadeRecordsRunClean) {
    // Thin and thick strokes on 1 by 1, 1 by 9 and 15 by 17 canvases must render without failing.
    // Fibers gets range 1 so a column fits.
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {15, 17}}) {
        UseCanvas(w, h);
        for (int kind : {kSplines, kWorms, kFibers, kTrees})
            for (int seamless : {1, 0}) {
                Record plain(kind, {{"variant", 3}});
                Render(plain, seamless, 1);
                Record thick(kind, {{"variant", 3}, {"thickness", 5}});
                if (kind == kFibers) thick["range"] = 1;
                Render(thick, seamless, 0);
            }
    }
    UseCanvas(24, 20);
    struct Case {
        int kind;
        std::initializer_list<std::pair<const char*, int32_t>> words;
    };
    const Case cases[] = {
        {kSplines, {{"knots", 1000}}},      {kSplines, {{"knots", 0}}},     {kSplines, {{"knots", -3}}},
        {kSplines, {{"knots", 1}}},         {kSplines, {{"quality", 1000}}}, {kSplines, {{"quality", 1}}},
        {kSplines, {{"quality", 0}}},       {kSplines, {{"quality", -1}}},  {kSplines, {{"maxLength", 0}}},
        {kSplines, {{"step", INT32_MIN}}},  {kSplines, {{"thickness", 900}, {"hardness", 900}}},
        {kWorms, {{"twirl", 0}}},           {kWorms, {{"twirl", -7}}},      {kWorms, {{"twirl", INT32_MIN}}},
        {kWorms, {{"twirl", INT32_MAX}}},   {kWorms, {{"maxLength", 0}}},   {kWorms, {{"red", INT32_MIN}}},
        {kFibers, {{"range", 0}}},          {kFibers, {{"range", 1}}},      {kFibers, {{"bend", 0}}},
        {kFibers, {{"spot", 1000}, {"thickness", -9}}}, {kFibers, {{"hardness", -900}, {"step", 0}}},
        {kTrees, {{"pomp", 200}}},          {kTrees, {{"pomp", 0}}},        {kTrees, {{"pomp", -50}}},
        {kTrees, {{"pomp", 101}}},          {kTrees, {{"branches", 30}}},   {kTrees, {{"branches", -3}}},
        {kTrees, {{"angle", INT32_MAX}}},   {kTrees, {{"size", 0}}},        {kTrees, {{"amount", -1}}},
    };
    for (const Case& c : cases)
        for (int seamless : {1, 0})
            for (int generator : {1, 0}) {
                Record rec(c.kind, c.words);
                Render(rec, seamless, generator);
                // None of these words is written back, whatever the run limited them to.
                for (const auto& [name, value] : c.words) EXPECT_EQ(rec[name], value) << name;
            }
    // A pomp above 100 draws as 100, more than 10 levels as 10.
    Record wild(kTrees, {{"variant", 4}, {"pomp", 150}, {"branches", 12}, {"size", 10}});
    Record tame(kTrees, {{"variant", 4}, {"pomp", 100}, {"branches", 10}, {"size", 10}});
    // Pomp 150 must draw as pomp 100, and 12 levels as 10.
    EXPECT_EQ(Render(wild, 1, 1), Render(tame, 1, 1));
    Record many(kSplines, {{"variant", 4}, {"knots", 300}, {"quality", 900}, {"amount", 2}, {"maxLength", 6}});
    Record most(kSplines, {{"variant", 4}, {"knots", 256}, {"quality", 256}, {"amount", 2}, {"maxLength", 6}});
    // 300 knots and quality 900 must draw as 256 each.
    EXPECT_EQ(Render(many, 0, 1), Render(most, 0, 1));
}
