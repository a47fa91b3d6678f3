// The bilinear samplers and the textured triangle: exact copies at pixel
// positions, the tap weights and their truncations, the three index rules,
// the cursor, any float as a position, and the triangle's fill rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "engine_test_util.h"
#include "imagestore.h"
#include "samplers.h"

namespace {

using Bytes = std::array<int, 4>;

void UseCanvas(int w, int h) {
    MakeStore(w, h, 1);
    FillPattern(g_layer, 3);
    FillPattern(g_image, 4);
}

Bytes At(const uint8_t* plane, int x, int y) {
    const uint8_t* p = PixelAt(plane, x, y);
    return {p[0], p[1], p[2], p[3]};
}

void SetLayer(int x, int y, int c0, int c1, int c2) {
    uint8_t* p = PixelAt(g_layer, x, y);
    p[0] = uint8_t(c0), p[1] = uint8_t(c1), p[2] = uint8_t(c2);
}

// Which sampler a case runs; each writes pixel (0, 0) of the image.
enum class Kind { Wrap, WrapAt, WrapHere, Clamp, Black };
constexpr Kind kKinds[] = {Kind::Wrap, Kind::WrapAt, Kind::WrapHere, Kind::Clamp, Kind::Black};

// Runs the sampler with the cursor (or the offset) at pixel (px, py);
// returns where the cursor ends, relative to that pixel.
int Sample(Kind k, float x, float y, int px = 0, int py = 0) {
    const int32_t at = g_rowOffsets[py] + px * 4;
    g_sampleCursor = k == Kind::WrapAt ? 0 : at;
    switch (k) {
        case Kind::Wrap: SampleWrap(x, y); break;
        case Kind::WrapAt: SampleWrapAt(at, x, y); break;
        case Kind::WrapHere: SampleWrapHere(x, y); break;
        case Kind::Clamp: SampleClamp(x, y); break;
        case Kind::Black: SampleBlack(x, y); break;
    }
    return k == Kind::WrapAt ? g_sampleCursor : g_sampleCursor - at;
}

bool Wraps(Kind k) { return k == Kind::Wrap || k == Kind::WrapAt || k == Kind::WrapHere; }

}  // namespace

TEST(Samplers, PixelPositionsCopyTheColourBytesAndKeepByteThree) {
    UseCanvas(7, 5);
    for (Kind k : kKinds)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const Bytes before = At(g_image, 3, 2), src = At(g_layer, x, y);
                Sample(k, float(x), float(y), 3, 2);
                EXPECT_EQ(At(g_image, 3, 2), (Bytes{src[0], src[1], src[2], before[3]}))
                    << int(k) << " at " << x << "," << y;
            }
}

TEST(Samplers, CursorMovesByFourExceptForWrapAtAndWrapHere) {
    UseCanvas(6, 4);
    const int moved[] = {4, 0, 0, 4, 4};
    for (size_t i = 0; i < std::size(kKinds); ++i) EXPECT_EQ(Sample(kKinds[i], 1.5f, 2.25f, 2, 1), moved[i]) << i;
    // Row-major callers start at 0 and let the cursor run.
    g_sampleCursor = 0;
    for (int i = 0; i < 6 * 4; ++i) SampleClamp(0, 0);
    EXPECT_EQ(g_sampleCursor, g_imageBytes);
}

TEST(Samplers, WeightsAndTheirTruncations) {
    UseCanvas(4, 3);
    FillBytes(g_layer, 0, size_t(g_imageBytes));
    // One tap of 255 among three of 0 at fractions 128, 128: 63, whichever
    // of the four it is.
    const int taps[4][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    for (const auto& t : taps) {
        FillBytes(g_layer, 0, size_t(g_imageBytes));
        SetLayer(t[0], t[1], 255, 255, 255);
        for (Kind k : kKinds) {
            Sample(k, 1.5f, 1.5f);
            EXPECT_EQ(At(g_image, 0, 0)[0], 63) << int(k);
        }
    }
    // Two columns: 200 at column 1, 40 at column 2, fractions in x only.
    FillBytes(g_layer, 0, size_t(g_imageBytes));
    for (int y = 0; y < 3; ++y) {
        SetLayer(1, y, 200, 0, 17);
        SetLayer(2, y, 40, 255, 3);
    }
    struct Case {
        float x;
        Bytes want;  // bytes 0..2
    } cases[] = {
        // 200 x (256 - f) + 40 x f, times 256 >> 8, >> 8.
        {1.0f, {200, 0, 17}},
        {1.25f, {160, 63, 13}},  // f = 64
        {1.5f, {120, 127, 10}},  // f = 128
        {1.99609375f, {40, 254, 3}},  // f = 255
        {1.999999f, {40, 254, 3}},    // truncated to 255, never 256
    };
    for (const Case& c : cases)
        for (Kind k : kKinds) {
            Sample(k, c.x, 1.0f);
            const Bytes got = At(g_image, 0, 0);
            EXPECT_EQ((Bytes{got[0], got[1], got[2], 0}), (Bytes{c.want[0], c.want[1], c.want[2], 0}))
                << int(k) << " at " << c.x;
        }
}

TEST(Samplers, EdgesWrapClampOrTurnBlack) {
    const int w = 8, h = 5;
    UseCanvas(w, h);
    FillBytes(g_layer, 0, size_t(g_imageBytes));
    for (int y = 0; y < h; ++y) {
        SetLayer(0, y, 100, 100, 100);
        SetLayer(w - 1, y, 201, 201, 201);
    }
    auto value = [&](Kind k, float x, float y) {
        Sample(k, x, y);
        return At(g_image, 0, 0)[0];
    };
    for (Kind k : kKinds) {
        const float half = float(w) - 0.5f;
        if (Wraps(k)) {
            // Half the last column, half column 0: (201 + 100) / 2 truncated.
            EXPECT_EQ(value(k, half, 2), 150) << int(k);
            // -0.25: column w - 1 weighs 64, column 0 weighs 192.
            EXPECT_EQ(value(k, -0.25f, 2), (201 * 64 + 100 * 192) / 256) << int(k);
            // Any number of periods away.
            EXPECT_EQ(value(k, -0.25f - 3 * w, 2 + 7 * h), (201 * 64 + 100 * 192) / 256) << int(k);
            EXPECT_EQ(value(k, float(w * 11), float(-h * 9)), 100) << int(k);
        } else if (k == Kind::Clamp) {
            EXPECT_EQ(value(k, half, 2), 201);
            EXPECT_EQ(value(k, -0.25f, 2), 100);
            EXPECT_EQ(value(k, 1e6f, -1e6f), 201);
            EXPECT_EQ(value(k, -40.5f, 2), 100);
        } else {
            EXPECT_EQ(value(k, half, 2), 100);  // 201 / 2 truncated
            EXPECT_EQ(value(k, -0.25f, 2), 75);  // 100 x 192 / 256
            EXPECT_EQ(value(k, -1.5f, 2), 0);
            EXPECT_EQ(value(k, 3, -1.0001f), 0);
            EXPECT_EQ(value(k, 3, float(h)), 0);
            EXPECT_EQ(value(k, float(w) + 0.001f, 2), 0);
        }
    }
}

// Positions no effect produces on purpose: each sampler stays inside the
// layer, reaches no integer conversion out of range and ends, with the
// answer of the index rule for a finite position (its fraction is 0 that far
// out) and black for a coordinate that is not finite.
TEST(Samplers, AnyFloatIsAPosition) {
    const int w = 7, h = 3;
    UseCanvas(w, h);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
    } cases[] = {
        {nan, 1},       {1, nan},       {inf, 1},          {-inf, 1},          {1, inf},
        {1, -inf},      {nan, nan},     {FLT_MAX, 1},      {-FLT_MAX, 1},      {1, FLT_MAX},
        {1e30f, -1e30f}, {2147483648.f, 1}, {-2147483648.f, 1}, {4294967296.f, 1},
        {1073741824.f, 1}, {-1073741824.f, 1}, {1e9f, 1e9f}, {FLT_MIN, -FLT_MIN},
        {-0.0f, -0.0f}, {FLT_TRUE_MIN, 1}, {-FLT_TRUE_MIN, 1}, {9.2233720e18f, -9.2233720e18f},
    };
    auto index = [](double v, int n, Kind k) {
        if (Wraps(k)) return int(std::fmod(std::fmod(std::floor(v), n) + n, n));
        if (k == Kind::Clamp) return v < 0 ? 0 : (v >= n - 1 ? n - 1 : int(std::floor(v)));
        return std::floor(v) >= 0 && std::floor(v) < n ? int(std::floor(v)) : -1;
    };
    for (const Case& c : cases)
        for (Kind k : kKinds) {
            SCOPED_TRACE(testing::Message() << int(k) << " at " << c.x << "," << c.y);
            const Bytes before = At(g_image, 2, 1);
            Sample(k, c.x, c.y, 2, 1);
            const Bytes got = At(g_image, 2, 1);
            EXPECT_EQ(got[3], before[3]);
            Bytes want{0, 0, 0, before[3]};
            if (std::isfinite(c.x) && std::isfinite(c.y)) {
                // Tiny fractions round to 0 and -FLT_TRUE_MIN floors to -1
                // with a fraction of 255: mixes of two columns, checked
                // against the canvas values below.
                const int ax = int(std::floor(256.0 * c.x) - 256 * std::floor(double(c.x)));
                const int ay = int(std::floor(256.0 * c.y) - 256 * std::floor(double(c.y)));
                const int x0 = index(c.x, w, k), y0 = index(c.y, h, k);
                const int x1 = index(std::floor(double(c.x)) + 1, w, k), y1 = index(std::floor(double(c.y)) + 1, h, k);
                auto tap = [&](int x, int y, int b) { return x < 0 || y < 0 ? 0 : At(g_layer, x, y)[b]; };
                for (int b = 0; b < 3; ++b) {
                    const int top = ((tap(x0, y0, b) * (256 - ax) + tap(x1, y0, b) * ax) * (256 - ay)) >> 8;
                    const int bottom = ((tap(x0, y1, b) * (256 - ax) + tap(x1, y1, b) * ax) * ay) >> 8;
                    want[b] = (top + bottom) >> 8;
                }
            }
            EXPECT_EQ(got, want);
        }
}

TEST(Samplers, SquareIsSinglePrecision) {
    EXPECT_EQ(Square(4097.0f), 16785408.0f);  // 4097^2 = 16785409 rounds to even
    EXPECT_EQ(Square(-0.5f), 0.25f);
}

// ---------------------------------------------------------------- triangle

namespace {

// The layer as a ramp: pixel (x, y) = (4x, 8y, 77), byte 3 = 9.
void RampLayer() {
    for (int y = 0; y < g_canvasHeight; ++y)
        for (int x = 0; x < g_canvasWidth; ++x) {
            uint8_t* p = PixelAt(g_layer, x, y);
            p[0] = uint8_t(4 * x), p[1] = uint8_t(8 * y), p[2] = 77, p[3] = 9;
        }
}

// The pixels of the image a triangle writes: the image starts white with
// byte 3 = 200 and every layer pixel has red 77, so a written pixel is one
// whose red byte is no longer 255.
std::set<std::pair<int, int>> Written(TexVertex a, TexVertex b, TexVertex c) {
    FillBytes(g_image, 255, size_t(g_imageBytes));
    for (int i = 3; i < g_imageBytes; i += 4) g_image[i] = 200;
    TexturedTriangle(a, b, c);
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < g_canvasHeight; ++y)
        for (int x = 0; x < g_canvasWidth; ++x) {
            EXPECT_EQ(PixelAt(g_image, x, y)[3], 200);
            if (PixelAt(g_image, x, y)[2] != 255) out.emplace(x, y);
        }
    return out;
}

std::set<std::pair<int, int>> Box(int x0, int y0, int x1, int y1) {
    std::set<std::pair<int, int>> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.emplace(x, y);
    return out;
}

TexVertex V(float x, float y) { return {x, y, x, y}; }

}  // namespace

TEST(TexturedTriangle, SplitRectangleWritesEveryInteriorPixelOnce) {
    UseCanvas(24, 20);
    RampLayer();
    struct Rect {
        float x0, y0, x1, y1;
    } rects[] = {{2, 3, 12, 9}, {1.5f, 2.25f, 17.75f, 15.5f}, {0.1f, 0.9f, 23.9f, 19.1f}, {5, 5, 6, 8}};
    for (const Rect& r : rects)
        for (bool otherDiagonal : {false, true}) {
            SCOPED_TRACE(testing::Message() << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1 << " " << otherDiagonal);
            std::set<std::pair<int, int>> a, b;
            if (!otherDiagonal) {
                a = Written(V(r.x0, r.y0), V(r.x1, r.y0), V(r.x1, r.y1));
                b = Written(V(r.x0, r.y0), V(r.x1, r.y1), V(r.x0, r.y1));
            } else {
                a = Written(V(r.x1, r.y0), V(r.x0, r.y1), V(r.x0, r.y0));
                b = Written(V(r.x1, r.y0), V(r.x1, r.y1), V(r.x0, r.y1));
            }
            for (const auto& p : a) EXPECT_EQ(b.count(p), 0u) << "twice: " << p.first << "," << p.second;
            std::set<std::pair<int, int>> both = a;
            both.insert(b.begin(), b.end());
            // Columns ceil(x0) .. ceil(x1) - 1, rows ceil(y0) .. ceil(y1) - 1.
            EXPECT_EQ(both, Box(int(std::ceil(r.x0)), int(std::ceil(r.y0)), int(std::ceil(r.x1)), int(std::ceil(r.y1))));
        }
}

TEST(TexturedTriangle, TextureFollowsTheVertices) {
    UseCanvas(32, 24);
    RampLayer();
    // The identity mapping copies the layer's pixels.
    Written(V(0, 0), V(20, 0), V(0, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x + y < 20; ++x) ASSERT_EQ(At(g_image, x, y), (Bytes{4 * x, 8 * y, 77, 200})) << x << "," << y;
    // Half scale, mirrored in x: pixel (x, y) shows layer (10 - x/2, y/2).
    Written({0, 0, 10, 0}, {20, 0, 0, 0}, {0, 20, 10, 10});
    for (int y = 0; y < 20; y += 2)
        for (int x = 0; x + y < 20; x += 2) {
            const Bytes got = At(g_image, x, y);
            EXPECT_EQ(got[0], 4 * (10 - x / 2)) << x << "," << y;
            EXPECT_EQ(got[1], 8 * (y / 2)) << x << "," << y;
        }
    // Where the cursor stands afterwards: after the last pixel drawn, the
    // last one of the bottom row (19, 19 - 1 = row 19 has one pixel, 0).
    EXPECT_EQ(g_sampleCursor, g_rowOffsets[19] + 4);
}

TEST(TexturedTriangle, RowsAndSpansFollowTheCeilings) {
    UseCanvas(16, 12);
    RampLayer();
    // Between two integer rows, or ceil(top) == floor(bottom): nothing.
    EXPECT_TRUE(Written(V(1, 2.1f), V(9, 2.2f), V(4, 2.9f)).empty());
    EXPECT_TRUE(Written(V(1, 0.5f), V(9, 0.5f), V(4, 1.5f)).empty());
    EXPECT_TRUE(Written(V(1, 2.2f), V(9, 2.2f), V(4, 3)).empty());
    // Flat top: rows 2 .. 5, the span narrowing from 1..9 to the apex at 5.
    const auto flatTop = Written(V(1, 2), V(9, 2), V(5, 6));
    std::set<std::pair<int, int>> want;
    for (int y = 2; y < 6; ++y) {
        const double l = 1 + (y - 2), r = 9 - (y - 2);
        for (int x = int(std::ceil(l)); x < int(std::ceil(r)); ++x) want.emplace(x, y);
    }
    EXPECT_EQ(flatTop, want);
    // Flat bottom: the apex at the top, rows 1 .. 6, no edge switch.
    const auto flatBottom = Written(V(5, 1), V(1, 7), V(11, 7));
    want.clear();
    for (int y = 1; y < 7; ++y) {
        const double l = 5 - (y - 1) * 4 / 6.0, r = 5 + (y - 1) * 6 / 6.0;
        for (int x = int(std::ceil(l)); x < int(std::ceil(r)); ++x) want.emplace(x, y);
    }
    EXPECT_EQ(flatBottom, want);
    // The sort: every order of the vertices draws the same pixels.
    const TexVertex a = V(2.5f, 1.25f), b = V(13.75f, 4.5f), c = V(6.125f, 10.75f);
    const auto first = Written(a, b, c);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(Written(b, c, a), first);
    EXPECT_EQ(Written(c, a, b), first);
    EXPECT_EQ(Written(c, b, a), first);
}

TEST(TexturedTriangle, RowsAndColumnsWrap) {
    UseCanvas(10, 8);
    RampLayer();
    // Past the right and bottom edges, and from above and left of them.
    const auto all = Written(V(-5, -4), V(31, -4), V(-5, 28));
    EXPECT_EQ(all, Box(0, 0, 10, 8));
    // A triangle moved by whole canvas periods writes the same pixels.
    const auto here = Written(V(1, 1), V(7, 2), V(3, 6.5f));
    EXPECT_EQ(Written({21, -15, 1, 1}, {27, -14, 7, 2}, {23, -9.5f, 3, 6.5f}), here);
}

TEST(TexturedTriangle, DegenerateAndFarTrianglesAreSafe) {
    UseCanvas(12, 9);
    RampLayer();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The middle vertex on the long edge: the span has no width there, the
    // gradients are 0 and every pixel drawn shows the left edge's texel.
    Written({0, 0, 3, 3}, {5, 4, 8, 1}, {10, 8, 3, 3});
    // Vertices that are not finite or lie far out draw nothing.
    const TexVertex bad[] = {{nan, 1, 0, 0}, {1, nan, 0, 0}, {inf, 1, 0, 0}, {1, -inf, 0, 0}, {3e7f, 1, 0, 0},
                             {1, -3e7f, 0, 0}, {FLT_MAX, FLT_MAX, 0, 0}};
    for (const TexVertex& v : bad) EXPECT_TRUE(Written(v, V(10, 2), V(4, 8)).empty()) << v.x << "," << v.y;
    // Texture positions of any value go to the samplers, which take any float.
    const auto some = Written({1, 1, nan, 0}, {10, 1, inf, -inf}, {5, 8, 1e30f, 3});
    EXPECT_FALSE(some.empty());
    // Slivers with edges steeper than any pixel: finite, bounded, and done.
    // (the first one's short edge steps to infinity; its row is skipped).
    Written(V(0, -FLT_TRUE_MIN), V(3000, FLT_TRUE_MIN), V(3, 5));
    Written(V(0, -1e-30f), V(3000, 1e-30f), V(3, 5));
    Written(V(0, 0.999999f), V(3000, 1.000001f), V(-3000, 1.5f));
}

TEST(TexturedTriangle, TrianglesDrawnInRowsLeaveWhatThePixelWalkLeaves) {
    // The rows form walks chunks of columns down a few rows at a time; every
    // pixel must still end as the last triangle over it leaves it, however
    // the rows are cut into bands.
    using Triangle = std::array<TexVertex, 3>;
    struct Case {
        const char* name;
        int w, h;
        std::vector<Triangle> triangles;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, {{{{-1, -1, 0, 0}, {3, -1, 2.5f, 0.5f}, {-1, 3, 0.25f, 2}}}, {{{0, 0, 0, 0}, {2, 0, 0, 1}, {0, 2, 1, 0}}}}},
        {"narrower than a chunk, many rows",
         5,
         300,
         {{{{-2, -10, 0, 0}, {9, 40, 4, 50}, {1, 290, 3.5f, 280}}}, {{{3, 100, 2, 7}, {8, 100, 7, 2}, {3, 220, 0, 0}}}}},
        {"spans across chunk edges, mirrored and turned faces overlapping",
         300,
         40,
         {{{{0.5f, 0, 0, 0}, {299.5f, 0, 0, 39}, {0.5f, 39.5f, 299, 0}}},
          {{{60, 3, 17.25f, 3}, {200, 30, 150.5f, 31}, {120, 38, 90, 0.5f}}},
          {{{100, 0, 10, 10}, {257, 20, 10, 30}, {129, 40, 260, 10}}}}},
        {"spans wrapping past the right edge",
         300,
         24,
         {{{{250, 1, 0, 0}, {420, 1, 170, 0}, {250, 23, 0, 22}}}, {{{-40, 2, 5, 5}, {30, 20, 75, 23}, {-40, 20, 5, 23}}}}},
        {"spans wider than the canvas",
         20,
         30,
         {{{{-13, 0, 0, 0}, {47, 2, 30, 9}, {-5, 29, 3, 28}}}, {{{2, 5, 1, 1}, {15, 5, 14, 1}, {8, 25, 7, 20}}}}},
        {"taller than the canvas",
         40,
         10,
         {{{{3, -4, 0, 0}, {36, 5, 33, 9}, {11, 27, 8, 31}}}, {{{0, 0, 0, 0}, {40, 0, 40, 0}, {0, 10, 0, 10}}}}},
        {"faces of a cell, wrapping to the left and top",
         257,
         131,
         {{{{200, 80, 7, 9}, {329, 80, 7, 74}, {200, 146, 136, 9}}},
          {{{200, 80, 7, 9}, {329, 146, 136, 74}, {329, 80, 136, 9}}},
          {{{329, 80, 7, 9}, {458, 80, 7, 74}, {329, 146, 136, 74}}}}},
    };
    for (const Case& c : cases) {
        UseCanvas(c.w, c.h);
        const std::vector<uint8_t> before(g_image, g_image + g_imageBytes);
        for (const Triangle& t : c.triangles) TexturedTriangle(t[0], t[1], t[2]);
        const std::vector<uint8_t> expected(g_image, g_image + g_imageBytes);
        ASSERT_NE(expected, before) << c.name;
        // What the same triangles leave over an image copied from the layer.
        std::copy_n(g_layer, g_imageBytes, g_image);
        for (const Triangle& t : c.triangles) TexturedTriangle(t[0], t[1], t[2]);
        const std::vector<uint8_t> overLayer(g_image, g_image + g_imageBytes);
        const int32_t h = c.h;
        std::vector<std::vector<int32_t>> cuts = {{0, h}, {0, h / 3, h / 3 + 1, h}, {0, 7 % (h + 1), h}, {}};
        for (int32_t y = 0; y <= h; ++y) cuts.back().push_back(y);  // row by row
        for (const std::vector<int32_t>& cut : cuts) {
            for (Uncovered uncovered : {Uncovered::Keep, Uncovered::FromLayer}) {
                std::copy(before.begin(), before.end(), g_image);
                g_sampleCursor = 12;
                for (size_t k = 0; k + 1 < cut.size(); ++k)
                    TexturedTrianglesRows(c.triangles, cut[k], cut[k + 1], uncovered);
                EXPECT_EQ(g_sampleCursor, 12) << c.name;
                const std::vector<uint8_t>& want = uncovered == Uncovered::Keep ? expected : overLayer;
                EXPECT_TRUE(std::equal(want.begin(), want.end(), g_image))
                    << c.name << ", bands from " << cut[1] << (uncovered == Uncovered::Keep ? "" : ", from the layer");
            }
        }
    }
}
