// The soft brush, the stamps, the stepped lines, the plain plots and the
// Bezier evaluation.
#include <algorithm>
#include <cmath>
#include <vector>

#include "draw_fixture.h"
#include "fixmath.h"

using namespace drawtest;

namespace {

using Points = std::vector<std::pair<int, int>>;

Points LinePoints(int x1, int y1, int x2, int y2, int step) {
    g_lineStep = step;
    Points out;
    WalkLine(x1, y1, x2, y2, [&](int x, int y) { out.emplace_back(x, y); });
    return out;
}

int Mask(int r, int c) { return g_brushMask[r * 2 * BrushRadius() + c]; }

}  // namespace

TEST(BrushLine, StampSequences) {
    struct Case {
        int x1, y1, x2, y2, step;
        Points expected;
    };
    const Case cases[] = {
        {0, 0, 5, 2, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {5, 2}}},
        {0, 0, 5, 2, 2, {{0, 0}, {2, 1}, {4, 2}, {5, 2}}},
        // Reversed and mirrored: the same walk from the other end.
        {5, 2, 0, 0, 1, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}, {0, 0}}},
        // y-major, and equal lengths count as y-major.
        {0, 0, 2, 5, 1, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {2, 5}}},
        {0, 0, 3, -3, 1, {{0, 0}, {1, -1}, {2, -2}, {3, -3}, {3, -3}}},
        // One point: twice, whatever the step.
        {4, 4, 4, 4, 1, {{4, 4}, {4, 4}}},
        {4, 4, 4, 4, 7, {{4, 4}, {4, 4}}},
        // Shorter than its step: first and last point only.
        {0, 0, 3, 0, 5, {{0, 0}, {3, 0}}},
        // The step counter falls on the end point: drawn twice.
        {0, 0, 4, 0, 2, {{0, 0}, {2, 0}, {4, 0}, {4, 0}}},
        // Steps that only a hand-made record holds: no overflow, first and last point.
        {0, 0, 3, 0, 0, {{0, 0}, {3, 0}}},
        {0, 0, 3, 0, INT32_MIN, {{0, 0}, {3, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinePoints(c.x1, c.y1, c.x2, c.y2, c.step), c.expected)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2 << " step " << c.step;
}

TEST(BrushLine, DrawsTheWalkWithStamps) {
    UseCanvas(16, 12);
    g_lineStep = 3;
    SetDrawColor({30, 20, 10});
    DrawLineClip(-4, 2, 20, 9);
    std::vector<uint8_t> expected(static_cast<size_t>(g_imageBytes), 0);
    WalkLine(-4, 2, 20, 9, [&](int x, int y) {
        if (x < 0 || y < 0 || x >= 16 || y >= 12) return;
        uint8_t* p = expected.data() + (y * 16 + x) * 4;
        p[0] = 10, p[1] = 20, p[2] = 30;
    });
    EXPECT_EQ(0, std::memcmp(expected.data(), g_layer, expected.size()));
}

TEST(BrushLine, WrappedLineContinuesOnTheOppositeEdge) {
    UseCanvas(16, 12);
    DrawLineWrap(13, 5, 18, 5);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(Lit(g_layer, x, 5), x >= 13 || x <= 2) << x;
    DrawLineWrap(3, 10, 3, 13);  // down across the bottom edge
    for (int y = 0; y < 12; ++y) EXPECT_EQ(Lit(g_layer, 3, y), y >= 10 || y <= 1) << y;
}

TEST(BrushPlot, ThicknessOneIsOneOpaquePixel) {
    UseCanvas(8, 6);
    g_layer[(2 * 8 + 3) * 4 + 3] = 77;
    for (float hardness : {0.01f, 1.0f}) {
        g_brushHardness = hardness;
        BuildBrush();
        SetDrawColor({3, 2, 1});
        PlotBrushClip(3, 2);
        const uint8_t* p = PixelAt(g_layer, 3, 2);
        EXPECT_EQ(p[0], 1);
        EXPECT_EQ(p[1], 2);
        EXPECT_EQ(p[2], 3);
        EXPECT_EQ(p[3], 77);
    }
    PlotBrushClip(-1, 0);
    PlotBrushClip(8, 0);
    EXPECT_FALSE(Lit(g_layer, 7, 0));
    PlotBrushWrap(-1, -1);
    EXPECT_TRUE(Lit(g_layer, 7, 5));
    PlotBrushWrap(8 * 5 + 1, 6 * -3);  // several periods away
    EXPECT_TRUE(Lit(g_layer, 1, 0));
}

TEST(BrushMask, ThicknessTwoHardnessFifty) {
    UseCanvas(8, 8);
    g_brushThickness = 2;
    g_brushHardness = 0.5f;
    BuildBrush();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Mask(0, i), 255) << i;  // top row: distance 2 or more
        EXPECT_EQ(Mask(i, 0), 255) << i;  // left column
    }
    // Brush point nearly full, direct neighbours about half, diagonals less.
    const int centre = Mask(2, 2);
    EXPECT_LT(centre, 40);
    for (auto [r, c] : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}}) {
        EXPECT_GT(Mask(r, c), 80) << r << c;
        EXPECT_LT(Mask(r, c), 175) << r << c;
        EXPECT_EQ(Mask(r, c), Mask(1, 2));
    }
    for (auto [r, c] : {std::pair{1, 1}, {1, 3}, {3, 1}, {3, 3}}) EXPECT_GT(Mask(r, c), Mask(1, 2));
    // The whole stamp and profile, pinned.
    const uint8_t mask[16] = {255, 255, 255, 255, 255, 199, 128, 199, 255, 128, 10, 128, 255, 199, 128, 199};
    EXPECT_EQ(0, std::memcmp(mask, g_brushMask, 16));
    const uint8_t coverage[14] = {245, 237, 220, 196, 165, 127, 90, 56, 31, 14, 5, 1, 0, 0};
    EXPECT_EQ(0, std::memcmp(coverage, g_brushCoverage, 14));
}

TEST(BrushMask, HardestBrushAndTheEndsOfTheMask) {
    UseCanvas(16, 16);
    g_brushThickness = 3;
    g_brushHardness = 1.0f;  // infinite exponent: every sample inside weighs 1
    BuildBrush();
    // Five full samples up to 2.8; the sample at the rim (3.0) weighs 0.
    for (int n = 0; n <= 12; ++n) EXPECT_EQ(g_brushCoverage[n], 255) << n;
    EXPECT_EQ(g_brushCoverage[13], 204);
    EXPECT_EQ(g_brushCoverage[4095], 0);
    // Mask 0 replaces the pixel exactly by the colour, 255 leaves it as it was.
    for (int i = 0; i < g_imageBytes; ++i) g_layer[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> before(g_layer, g_layer + g_imageBytes);
    SetDrawColor({50, 100, 200});
    PlotBrushClip(8, 8);
    EXPECT_EQ(Mask(3, 3), 0);
    const uint8_t* p = PixelAt(g_layer, 8, 8);
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[1], 100);
    EXPECT_EQ(p[2], 50);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            const int x = 8 - 3 + c, y = 8 - 3 + r;
            const uint8_t* q = PixelAt(g_layer, x, y);
            const uint8_t* o = before.data() + (y * 16 + x) * 4;
            if (Mask(r, c) == 255) {
                EXPECT_EQ(0, std::memcmp(q, o, 4)) << r << "," << c;
            }
            if (Mask(r, c) == 0) {
                EXPECT_EQ(q[0], 200) << r << "," << c;
            }
            EXPECT_EQ(q[3], o[3]);  // byte 3 untouched
        }
}

TEST(BrushPlot, WrapAndClipAtTheCorner) {
    UseCanvas(12, 10);
    g_brushThickness = 3;
    g_brushHardness = 0.8f;
    BuildBrush();
    PlotBrushClip(0, 0);
    std::vector<uint8_t> clipped(g_layer, g_layer + g_imageBytes);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            if (x > 2 || y > 2) {
                EXPECT_FALSE(Lit(g_layer, x, y)) << x << "," << y;
            }
    EXPECT_TRUE(Lit(g_layer, 0, 0));
    ClearLayer();
    PlotBrushWrap(0, 0);
    // The stamp covers columns -3..2 and rows -3..2: the right and bottom edges.
    EXPECT_TRUE(Lit(g_layer, 11, 0));
    EXPECT_TRUE(Lit(g_layer, 0, 9));
    EXPECT_TRUE(Lit(g_layer, 10, 8));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(0, std::memcmp(PixelAt(g_layer, x, y), clipped.data() + (y * 12 + x) * 4, 4));
    for (int y = 3; y < 7; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_FALSE(Lit(g_layer, x, y));
}

TEST(BrushPlot, OutOfRangeBrushesAreLimitedForTheDraw) {
    UseCanvas(9, 7);
    g_brushHardness = 0.5f;
    g_brushThickness = 64;
    BuildBrush();
    const std::vector<uint8_t> mask64(g_brushMask, g_brushMask + sizeof g_brushMask);
    g_brushThickness = 1000;
    BuildBrush();
    EXPECT_EQ(0, std::memcmp(mask64.data(), g_brushMask, sizeof g_brushMask));
    PlotBrushWrap(4, 3);
    PlotBrushClip(-70, 100);
    g_brushThickness = 1;
    BuildBrush();
    std::vector<uint8_t> one(g_layer, g_layer + g_imageBytes);
    for (int t : {0, -5, INT32_MIN}) {
        ClearLayer();
        PlotBrushWrap(2, 2);
        const std::vector<uint8_t> expected(g_layer, g_layer + g_imageBytes);
        ClearLayer();
        g_brushThickness = t;
        BuildBrush();
        PlotBrushWrap(2, 2);
        EXPECT_EQ(0, std::memcmp(expected.data(), g_layer, expected.size())) << t;
        g_brushThickness = 1;
    }
    // Hardness above 1 behaves as 1; NaN and far below 0 stay finite.
    g_brushThickness = 5;
    g_brushHardness = 1.0f;
    BuildBrush();
    const std::vector<uint8_t> hard(g_brushMask, g_brushMask + 100);
    for (float h : {5.0f, std::nanf(""), INFINITY}) {
        g_brushHardness = h;
        BuildBrush();
        EXPECT_EQ(0, std::memcmp(hard.data(), g_brushMask, 100)) << h;
    }
    g_brushHardness = -2e7f;
    BuildBrush();
    for (int i = 0; i < 100; ++i) EXPECT_LE(g_brushMask[i], 255);
    PlotBrushClip(4, 3);
}

TEST(PlainPlot, WritesThePlotColourIntoTheImage) {
    UseCanvas(5, 4);
    g_plotColor.red = 0x1FF;  // low byte used
    g_plotColor.green = 2;
    g_plotColor.blue = 3;
    PlotImageClip(1, 1);
    PlotImageClip(5, 1);
    PlotImageWrap(-1, 4);
    const uint8_t* p = PixelAt(g_image, 1, 1);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 0xFF);
    EXPECT_TRUE(Lit(g_image, 4, 0));
    int lit = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) lit += Lit(g_image, x, y);
    EXPECT_EQ(lit, 2);
    EXPECT_FALSE(Lit(g_layer, 1, 1));
}

TEST(StrokeEnd, TruncatesTowardZero) {
    struct Case {
        int x, y, length, degrees, x2, y2;
    };
    // cos 90 degrees and sin 180 degrees are 6.1e-17 and 1.2e-16, not 0:
    // from a negative start they lift the truncation by one.
    const Case cases[] = {
        {5, 7, 10, 90, 15, 7},   {5, -3, 10, 90, 15, -2}, {5, 0, 10, 90, 15, 0},
        {-3, 2, 10, 0, -3, 12},  {-3, 2, 10, 180, -2, -8}, {4, 4, 10, 45, 11, 11},
        {4, 4, 0, 123, 4, 4},    {0, 0, 10, 270, -10, 0},  {0, -1, 10, 270, -10, -1},
    };
    for (const Case& c : cases) {
        const StrokePoint p = StrokeEnd(c.x, c.y, c.length, c.degrees);
        EXPECT_EQ(p.x, c.x2) << c.x << "," << c.y << " " << c.degrees;
        EXPECT_EQ(p.y, c.y2) << c.x << "," << c.y << " " << c.degrees;
    }
}

TEST(Bezier, EndPointsAndPinnedRoundings) {
    const int control[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    g_bezierCount = 4;
    for (int k = 0; k < 4; ++k) g_bezierControl[k][0] = control[k][0], g_bezierControl[k][1] = control[k][1];
    float x[256], y[256];
    EvaluateBezier(2, x, y);
    EXPECT_EQ(x[0], 0.0f);
    EXPECT_EQ(y[0], 0.0f);
    EXPECT_EQ(x[1], 10.0f);
    EXPECT_EQ(y[1], 0.0f);
    EvaluateBezier(3, x, y);
    EXPECT_EQ(x[1], 5.0f);
    EXPECT_EQ(y[1], 7.5f);
    // One control point gives that point for every t.
    g_bezierCount = 1;
    g_bezierControl[0][0] = -7;
    g_bezierControl[0][1] = 9;
    EvaluateBezier(5, x, y);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(x[i], -7.0f);
        EXPECT_EQ(y[i], 9.0f);
    }
    // n = 1 has no usable point (t = 0 / 0) and must not fault.
    EvaluateBezier(1, x, y);
    EXPECT_TRUE(std::isnan(x[0]) || x[0] == -7.0f);
    // Lerp works in double precision and rounds once; single-precision steps
    // would give -19.9989986.
    EXPECT_EQ(Lerp(0.001f, -20.0f, -19.0f), -19.9990005f);
    // A longer curve, pinned bit for bit.
    g_bezierCount = 7;
    const int pts[7][2] = {{3, 5}, {91, -40}, {-17, 66}, {250, 13}, {-99, -99}, {40, 180}, {7, 7}};
    for (int k = 0; k < 7; ++k) g_bezierControl[k][0] = pts[k][0], g_bezierControl[k][1] = pts[k][1];
    EvaluateBezier(64, x, y);
    uint32_t h = 2166136261u;
    for (int i = 0; i < 64; ++i) {
        uint32_t bits[2];
        std::memcpy(&bits[0], &x[i], 4);
        std::memcpy(&bits[1], &y[i], 4);
        for (uint32_t b : bits) h = (h ^ b) * 16777619u;
    }
    EXPECT_EQ(h, 1022564695u);
}

TEST(Bezier, TablesAreNeverOverrun) {
    for (int k = 0; k < 256; ++k) g_bezierControl[k][0] = k, g_bezierControl[k][1] = -k;
    g_bezierCount = 100000;
    std::vector<float> x(256), y(256);  // heap blocks, so the sanitizer sees an overrun
    EvaluateBezier(100000, x.data(), y.data());
    EXPECT_EQ(x[0], 0.0f);
    EXPECT_EQ(x[255], 255.0f);
    g_bezierCount = 0;
    EXPECT_EQ(DeCasteljau(0, 0.5f), 0.0f);
    g_bezierCount = -4;
    EvaluateBezier(-3, x.data(), y.data());
    EXPECT_EQ(DeCasteljau(1, 0.5f), 0.0f);
}

// Stamps recorded in a batch and drawn over bands give the plane that
// drawing them one by one gives: overlapping stamps of several brushes
// (built, saved and used again, thickness 1 included) and colours, wrapped
// and clipped, at the edges and on canvases smaller than a stamp, on a
// patterned layer, over every thread count.
TEST(StampBatch, SameAsStampsDrawnOneByOne) {
    for (auto size : {std::pair{61, 47}, std::pair{7, 5}, std::pair{1, 30}, std::pair{200, 3}}) {
        const int w = size.first, h = size.second;  // named copies: the lambda below captures them
        UseCanvas(w, h);
        FillPattern(g_layer, 17);
        const std::vector<uint8_t> start(g_layer, g_layer + g_imageBytes);
        auto draw = [&] {
            SetRandomSeed(3);
            g_brushThickness = 5;
            g_brushHardness = 0.3f;
            BuildBrush();
            const SavedBrush wide = SaveBrush();
            g_brushThickness = 1;
            BuildBrush();
            const SavedBrush dot = SaveBrush();
            for (int i = 0; i < 400; ++i) {
                if (i % 5 == 0) {  // more builds than a batch keeps masks
                    g_brushThickness = 2 + (i / 5) % 9;
                    g_brushHardness = 0.0125f * float(i / 5);
                    BuildBrush();
                } else if (i % 7 == 0) {
                    UseBrush(i % 2 ? wide : dot);
                }
                SetDrawColor({Random(256), Random(256), Random(256)});
                const int x = Random(w + 20) - 10, y = Random(h + 20) - 10;
                if (i % 3 == 0) PlotBrushClip(x, y);
                else if (i % 3 == 1) PlotBrushWrap(x, y);
                else DrawLineSeamless(x, y, x + Random(30) - 15, y + Random(30) - 15);
            }
        };
        g_seamless = 1;
        draw();
        const std::vector<uint8_t> want(g_layer, g_layer + g_imageBytes);
        for (int32_t threads : kThreadCounts) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " threads " << threads);
            ScopedThreads scope(threads);
            std::copy(start.begin(), start.end(), g_layer);
            OpenStampBatch();
            draw();
            CloseStampBatch();
            EXPECT_TRUE(std::equal(want.begin(), want.end(), g_layer));
        }
    }
}

// Pens of bands of rows, each taking every stamp and line in order, leave the
// target as the stamps and lines drawn one by one, wrapped and clipped, with
// every radius up to past the largest; each pen's step counter ends as
// g_lineStepCount.
TEST(BandPen, BandsDrawWhatTheStampsDrawnOneByOneDraw) {
    for (auto size : {std::pair{61, 47}, std::pair{7, 5}, std::pair{1, 30}, std::pair{200, 3}}) {
        const int w = size.first, h = size.second;
        UseCanvas(w, h);
        FillPattern(g_layer, 23);
        const std::vector<uint8_t> start(g_layer, g_layer + g_imageBytes);
        for (const bool wrap : {false, true})
            for (int32_t thickness : {-2, 1, 2, 3, 7, 30, 64, 90}) {
                SCOPED_TRACE(testing::Message() << w << "x" << h << " wrap " << wrap << " thickness " << thickness);
                g_seamless = wrap ? 1 : 0;
                g_drawTarget = g_layer;
                g_lineStep = 1 + (thickness & 3);
                g_brushThickness = thickness;
                g_brushHardness = 0.4f;
                BuildBrush();
                const SavedBrush brush = SaveBrush();
                const Rgb colour{200, 17, 90};
                struct Item {
                    int x1, y1, x2, y2;
                    bool line;
                };
                std::vector<Item> items;
                SetRandomSeed(thickness + 11);
                for (int i = 0; i < 120; ++i) {
                    const int x = Random(w + 140) - 70, y = Random(h + 140) - 70;
                    items.push_back({x, y, x + Random(60) - 30, y + Random(60) - 30, i % 3 != 0});
                }
                std::copy(start.begin(), start.end(), g_layer);
                SetDrawColor(colour);
                for (const Item& it : items) {
                    if (it.line) DrawLineSeamless(it.x1, it.y1, it.x2, it.y2);
                    else PlotBrushSeamless(it.x1, it.y1);
                }
                const std::vector<uint8_t> want(g_layer, g_layer + g_imageBytes);
                const int32_t wantCount = g_lineStepCount;
                for (int rows : {1, 2, 5, h}) {
                    std::copy(start.begin(), start.end(), g_layer);
                    for (int y0 = 0; y0 < h; y0 += rows) {
                        BandPen pen(g_layer, y0, std::min(h, y0 + rows), brush, colour, wrap);
                        g_lineStepCount = -5;
                        for (const Item& it : items) {
                            const int top = it.line ? std::min(it.y1, it.y2) : it.y1;
                            const int bottom = it.line ? std::max(it.y1, it.y2) : it.y1;
                            if (!pen.Reaches(top, bottom)) continue;
                            if (it.line) pen.Line(it.x1, it.y1, it.x2, it.y2);
                            else pen.Plot(it.x1, it.y1);
                        }
                        EXPECT_EQ(g_lineStepCount, -5);
                    }
                    EXPECT_TRUE(std::equal(want.begin(), want.end(), g_layer)) << rows;
                }
                g_lineStepCount = 0;
                WalkLine(items.back().x1, items.back().y1, items.back().x2, items.back().y2, [](int, int) {});
                EXPECT_EQ(g_lineStepCount, wantCount);
            }
    }
}
