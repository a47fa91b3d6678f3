// Smoothing passes: hand-computed planes for both edge modes, the kernel
// table, the borders of the separable blurs, progress counts, pinned
// pictures and out-of-range counts and radii.
#include <gtest/gtest.h>

#include "picture_fixture.h"
#include "smoothing.h"

using namespace fixture;

namespace {

// Channel c of every pixel, row by row.
std::vector<int> Channel(const uint8_t* plane, int c) {
    std::vector<int> v;
    for (int32_t i = 0; i < g_pixelCount; ++i) v.push_back(plane[i * 4 + c]);
    return v;
}
void SetChannel(uint8_t* plane, int c, const std::vector<int>& v) {
    for (size_t i = 0; i < v.size(); ++i) plane[i * 4 + size_t(c)] = static_cast<uint8_t>(v[i]);
}

TEST(BlurPass, UniformPlanesAndPassCounts) {
    struct Case {
        uint8_t value, seamless;
        int32_t passes;
        uint8_t want;
    } cases[] = {
        {200, 1, 1, 200}, {200, 0, 1, 200}, {201, 1, 1, 200}, {201, 0, 1, 201},
        {201, 1, 3, 200}, {201, 0, 3, 201}, {77, 1, 0, 77},   {77, 1, -5, 77},
    };
    for (const Case& c : cases) {
        Canvas(5, 4);
        g_seamless = c.seamless;
        FillBytes(g_image, c.value, size_t(g_imageBytes));  // byte 3 too
        BlurPass(g_image, c.passes);
        for (int32_t i = 0; i < g_imageBytes; ++i)
            ASSERT_EQ(g_image[i], c.want) << int(c.value) << " " << int(c.seamless) << " " << c.passes;
    }
}

TEST(BlurPass, CornerImpulse) {
    // Byte 0 of pixel (0, 0) = 255 on a 6 x 5 plane, one pass.
    for (uint8_t seamless : {1, 0}) {
        Canvas(6, 5);
        g_seamless = seamless;
        g_image[0] = 255;
        BlurPass(g_image, 1);
        const auto v = Channel(g_image, 0);
        auto at = [&](int x, int y) { return v[size_t(y * 6 + x)]; };
        if (seamless) {
            EXPECT_EQ(at(0, 0), 127);
            // The last two are visited after the corner has become 127.
            for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {5, 0}, {0, 4}}) EXPECT_EQ(at(x, y), 15) << x << "," << y;
        } else {
            EXPECT_EQ(at(0, 0), 191);
            EXPECT_EQ(at(1, 0), 23);
            EXPECT_EQ(at(0, 1), 23);
            for (int i = 0; i < 6; ++i) EXPECT_EQ(at(i, 4), 0);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(at(5, i), 0);
        }
        for (int c : {1, 2, 3})
            for (int b : Channel(g_image, c)) ASSERT_EQ(b, 0);
    }
}

TEST(BlurPass, WholeTwoByTwoPlanes) {
    // Worked by hand from the neighbour table, in visiting order.
    struct Case {
        bool hard;
        uint8_t seamless;
        std::vector<int> before, after;
    } cases[] = {
        {false, 1, {100, 0, 0, 0}, {50, 12, 12, 6}},
        {false, 0, {100, 0, 0, 0}, {75, 9, 9, 2}},
        {true, 1, {100, 40, 80, 20}, {60, 40, 40, 40}},
        {true, 0, {100, 40, 80, 20}, {80, 45, 65, 37}},
    };
    for (const Case& c : cases) {
        Canvas(2, 2);
        g_seamless = c.seamless;
        for (int ch = 0; ch < 4; ++ch) SetChannel(g_image, ch, c.before);
        if (c.hard) HardBlurPass(g_image);
        else BlurPass(g_image, 1);
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Channel(g_image, ch), c.after) << c.hard << int(c.seamless);
    }
}

TEST(HardBlurPass, UniformAndOneDarkByte) {
    for (uint8_t seamless : {1, 0}) {
        Canvas(7, 6);
        g_seamless = seamless;
        FillBytes(g_image, 90, size_t(g_imageBytes));
        HardBlurPass(g_image);
        for (int32_t i = 0; i < g_imageBytes; ++i) ASSERT_EQ(g_image[i], 90);

        FillBytes(g_image, 255, size_t(g_imageBytes));
        PixelAt(g_image, 3, 2)[1] = 0;
        HardBlurPass(g_image);
        auto at = [&](int x, int y) { return int(PixelAt(g_image, x, y)[1]); };
        EXPECT_EQ(at(2, 2), 191);
        EXPECT_EQ(at(3, 1), 191);
        EXPECT_EQ(at(3, 2), 223);
        EXPECT_EQ(at(4, 2), 243);
        EXPECT_EQ(at(3, 3), 243);
        EXPECT_EQ(PixelAt(g_image, 3, 2)[0], 255);
    }
}

// One pass read byte by byte: rows top to bottom, bytes left to right, each
// new value written back at once, the neighbours taken from the table of
// wrapped or clamped edges.
void PlainPass(std::vector<uint8_t>& p, bool hard) {
    const int h = g_canvasHeight, stride = g_imageStride;
    const bool wrap = g_seamless == 1;
    auto at = [&](int y, int b) { return int(p[size_t(y) * size_t(stride) + size_t(b)]); };
    for (int y = 0; y < h; ++y)
        for (int b = 0; b < stride; ++b) {
            const int c = at(y, b);
            const int left = b >= 4 ? at(y, b - 4) : wrap ? at(y, b + stride - 4) : c;
            const int right = b < stride - 4 ? at(y, b + 4) : wrap ? at(y, b - stride + 4) : c;
            const int up = y > 0 ? at(y - 1, b) : wrap ? at(h - 1, b) : c;
            const int down = y < h - 1 ? at(y + 1, b) : wrap ? at(0, b) : c;
            const int s = left + right + up + down;
            const int v = hard ? s >> 2 : wrap ? (s >> 3) + (c >> 1) : ((s >> 2) + c) >> 1;
            p[size_t(y) * size_t(stride) + size_t(b)] = static_cast<uint8_t>(v);
        }
}

// The passes split over threads (bands of rows by spans of steps) and their
// rows side by side in vectors against the plain reading: single rows and
// columns, sizes just below, at and above the bands' and spans' sizes, last
// bands of every row count, odd sizes, both forms, both edge modes, one to
// nine passes, with the progress count; and the engine's pass by rule.
TEST(BlurPass, FastFormsMatchThePlainReading) {
    const std::pair<int, int> sizes[] = {{1, 1},  {1, 37},  {37, 1},  {2, 2},   {3, 5},   {5, 3},  {9, 4},
                                         {17, 8}, {63, 9},  {64, 16}, {65, 17}, {66, 7},  {127, 31}, {129, 33},
                                         {200, 3}, {7, 70}, {300, 41}, {257, 12}, {70, 10}, {70, 19}, {100, 6}};
    for (auto [w, h] : sizes)
        for (uint8_t seamless : {0, 1})
            for (int form = 0; form < 5; ++form) {
                // Soft with 1, 2, 3 and 9 passes (more than go down the plane
                // together), and hard.
                const bool hard = form == 2;
                const int32_t passes = form == 1 ? 2 : form == 3 ? 3 : form == 4 ? 9 : 1;
                Canvas(w, h);
                g_seamless = seamless;
                Picture(g_image, uint32_t(w * 131 + h * 7 + form));
                auto want = Copy(g_image);
                const auto source = want;
                for (int32_t p = 0; p < passes; ++p) PlainPass(want, hard);
                // The engine's pass by rule is this reading.
                for (int32_t p = 0; p < passes; ++p) SmoothingPassByRule(g_image, hard);
                EXPECT_TRUE(Same(g_image, want)) << w << "x" << h << " wrap " << int(seamless) << " form " << form;
                for (int32_t vectors : {kAvx512, kAvx2, kSse2})
                    for (int32_t threads : kThreadCounts) {
                        SCOPED_TRACE(testing::Message() << w << "x" << h << " wrap " << int(seamless) << " form "
                                                        << form << " vectors " << vectors << " threads " << threads);
                        ScopedThreads scope(threads);
                        SetVectorLimit(vectors);
                        std::copy(source.begin(), source.end(), g_image);
                        g_progressPos = 0;
                        g_progressStep = 1;
                        if (hard) HardBlurPass(g_image);
                        else BlurPass(g_image, passes);
                        SetVectorLimit(kAvx512);
                        EXPECT_TRUE(Same(g_image, want));
                        EXPECT_EQ(g_progressPos, float(h * passes));
                    }
            }
}

TEST(GaussKernel, WeightsOfKnownRadiiAndRoughness) {
    struct Case {
        int32_t radius, roughness;
        std::vector<int32_t> weights;
        int32_t sum;
    } cases[] = {
        {1, 50, {11, 117, 256, 117}, 501},
        {1, 100, {0, 53, 256, 53}, 362},
        {2, 50, {11, 63, 180, 256, 180, 63}, 753},
        {3, 1, {240, 247, 252, 255, 256, 255, 252, 247}, 2004},
        {0, 50, {11, 256}, 267},
        {-4, 50, {11, 256}, 267},  // a negative radius counts as 0
        {1, -30, {256, 256, 256, 256}, 1024},  // so does a negative roughness
    };
    for (const Case& c : cases) {
        std::fill(g_gaussKernel, g_gaussKernel + kGaussKernelSize, 9);
        EXPECT_EQ(BuildGaussKernel(c.radius, c.roughness), c.sum) << c.radius << " " << c.roughness;
        const std::vector<int32_t> head(g_gaussKernel, g_gaussKernel + c.weights.size());
        EXPECT_EQ(head, c.weights);
        for (size_t j = c.weights.size(); j < kGaussKernelSize; ++j) ASSERT_EQ(g_gaussKernel[j], 0) << j;
    }
    // The largest radius fills the whole table; larger ones are bounded to it.
    const int32_t full = BuildGaussKernel(511, 40);
    EXPECT_EQ(g_gaussKernel[512], 256);
    EXPECT_GT(g_gaussKernel[0], 0);
    EXPECT_EQ(BuildGaussKernel(100000, 40), full);
    // The one place where squaring t in single precision shows.
    BuildGaussKernel(320, 83);
    EXPECT_EQ(g_gaussKernel[203], 127);
}

// A canvas black in bytes 0..2 and 77 in byte 3, with a white column.
void LineCanvas(int w, int h, int column) {
    Canvas(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = PixelAt(g_image, x, y);
            p[0] = p[1] = p[2] = x == column ? 255 : 0;
            p[3] = 77;
        }
}
void ExpectColumns(const std::vector<int>& want, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(PixelAt(g_image, x, y)[c], c == 3 ? 77 : want[size_t(x)]) << x << "," << y << "," << c;
}

TEST(GaussianBlur, WhiteLineInsideAndAtTheBorder) {
    // Inside: offsets -1, 0, +1, +2 become 59, 130, 59, 5; -2 stays 0.
    LineCanvas(9, 5, 4);
    GaussianBlur(1, 50);
    ExpectColumns({0, 0, 0, 59, 130, 59, 5, 0, 0}, 9, 5);
    // Line at column 0, wrapping: offset -1 lands on the last column.
    LineCanvas(9, 5, 0);
    g_seamless = 1;
    GaussianBlur(1, 50);
    ExpectColumns({130, 59, 5, 0, 0, 0, 0, 0, 59}, 9, 5);
    // Clamping: the taps left of column 0 read column 0 again,
    // (11 + 117 + 256) x 255 / 501 = 195 and (11 + 117) x 255 / 501 = 65.
    LineCanvas(9, 5, 0);
    GaussianBlur(1, 50);
    ExpectColumns({195, 65, 5, 0, 0, 0, 0, 0, 0}, 9, 5);
}

TEST(BoxBlur, RowsByHand) {
    // A 4 x 1 row 0, 100, 200, 40; the window of x is x - w .. x + w - 1.
    struct Case {
        int32_t radius;
        uint8_t seamless;
        std::vector<int> want;
    } cases[] = {
        {0, 0, {0, 50, 150, 120}},
        {0, 1, {20, 50, 150, 120}},
        {1, 0, {25, 75, 85, 95}},
        {1, 1, {85, 85, 85, 85}},
        {5, 1, {85, 85, 85, 85}},   // the window wraps three times
        {5, 0, {35, 38, 41, 45}},
        {-3, 0, {0, 50, 150, 120}},  // a negative radius counts as 0
    };
    for (const Case& c : cases) {
        Canvas(4, 1);
        g_seamless = c.seamless;
        for (int ch = 0; ch < 3; ++ch) SetChannel(g_image, ch, {0, 100, 200, 40});
        SetChannel(g_image, 3, {1, 2, 3, 4});
        BoxBlur(c.radius);
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(Channel(g_image, ch), c.want) << c.radius << int(c.seamless);
        EXPECT_EQ(Channel(g_image, 3), (std::vector<int>{1, 2, 3, 4}));
    }
}

TEST(SeparableBlurs, UniformImageUnchanged) {
    for (uint8_t seamless : {0, 1})
        for (int which = 0; which < 2; ++which) {
            Canvas(11, 7);
            g_seamless = seamless;
            for (int32_t i = 0; i < g_pixelCount; ++i) {
                g_image[i * 4] = 10, g_image[i * 4 + 1] = 133, g_image[i * 4 + 2] = 255;
                g_image[i * 4 + 3] = uint8_t(i);
            }
            const auto before = Copy(g_image);
            if (which) BoxBlur(6);
            else GaussianBlur(6, 37);
            EXPECT_TRUE(Same(g_image, before));
        }
}

// The separable blurs written out tap by tap, straight from their
// definition: weights[j] for the tap at d = j - w, divided by divisor.
// Returns the copy the column pass reads (the image after the row pass).
std::vector<uint8_t> ReferenceBlur(const std::vector<int32_t>& weights, int32_t divisor) {
    const int w = g_canvasWidth, h = g_canvasHeight, reach = int(weights.size()) / 2;
    auto index = [](int i, int n) {
        if (g_seamless == 1) return ((i % n) + n) % n;
        return std::clamp(i, 0, n - 1);
    };
    std::vector<uint8_t> copy;
    for (int pass = 0; pass < 2; ++pass) {
        copy = Copy(g_image);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    int32_t sum = 0;
                    for (int j = 0; j < int(weights.size()); ++j) {
                        const int d = j - reach;
                        const int sx = pass == 0 ? index(x + d, w) : x;
                        const int sy = pass == 0 ? y : index(y + d, h);
                        sum += weights[size_t(j)] * copy[size_t((sy * w + sx) * 4 + c)];
                    }
                    PixelAt(g_image, x, y)[c] = static_cast<uint8_t>(sum / divisor);
                }
    }
    return copy;
}

TEST(SeparableBlurs, MatchTheirDefinitionOverSeveralBlocks) {
    // 37 columns: more than two blocks of the column pass; radii past the width.
    for (uint8_t seamless : {0, 1})
        for (int32_t radius : {0, 3, 30, 60}) {
            SCOPED_TRACE(testing::Message() << int(seamless) << " " << radius);
            Canvas(37, 23);
            g_seamless = seamless;
            Picture(g_image, 40);
            const auto source = Copy(g_image);
            const int32_t sum = BuildGaussKernel(radius, 45);
            const std::vector<int32_t> weights(g_gaussKernel, g_gaussKernel + 2 * (radius + 1));
            ReferenceBlur(weights, sum);
            const auto want = Copy(g_image);
            std::copy(source.begin(), source.end(), g_image);
            GaussianBlur(radius, 45);
            EXPECT_TRUE(Same(g_image, want)) << "gauss";

            std::copy(source.begin(), source.end(), g_image);
            ReferenceBlur(std::vector<int32_t>(size_t(2 * (radius + 1)), 1), 2 * (radius + 1));
            const auto box = Copy(g_image);
            std::copy(source.begin(), source.end(), g_image);
            BoxBlur(radius);
            EXPECT_TRUE(Same(g_image, box)) << "box";
        }
}

// Every thread count, with and without the AVX2 form, on rows long enough
// for the wide loops and their tails: the same image, and the layer left
// holding the row-blurred image.
TEST(SeparableBlurs, SameOverThreadsAndVectorForms) {
    for (auto [w, h] : {std::pair{70, 9}, std::pair{13, 40}, std::pair{1, 5}})
        for (uint8_t seamless : {0, 1})
            for (int32_t radius : {0, 5, 40}) {
                Canvas(w, h);
                g_seamless = seamless;
                Picture(g_image, 41);
                const auto source = Copy(g_image);
                const int32_t sum = BuildGaussKernel(radius, 70);
                const std::vector<int32_t> weights(g_gaussKernel, g_gaussKernel + 2 * (radius + 1));
                const auto gaussLayer = ReferenceBlur(weights, sum);
                const auto gauss = Copy(g_image);
                std::copy(source.begin(), source.end(), g_image);
                const auto boxLayer = ReferenceBlur(std::vector<int32_t>(weights.size(), 1), int32_t(weights.size()));
                const auto box = Copy(g_image);
                for (int32_t vectors : {kAvx512, kAvx2, kSse2})
                    for (int32_t threads : kThreadCounts) {
                        SCOPED_TRACE(testing::Message() << w << "x" << h << " wrap " << int(seamless) << " radius "
                                                        << radius << " vectors " << vectors << " threads " << threads);
                        ScopedThreads scope(threads);
                        SetVectorLimit(vectors);
                        std::copy(source.begin(), source.end(), g_image);
                        GaussianBlur(radius, 70);
                        EXPECT_TRUE(Same(g_image, gauss));
                        EXPECT_TRUE(Same(g_layer, gaussLayer));
                        std::copy(source.begin(), source.end(), g_image);
                        BoxBlur(radius);
                        EXPECT_TRUE(Same(g_image, box));
                        EXPECT_TRUE(Same(g_layer, boxLayer));
                        SetVectorLimit(kAvx512);
                    }
            }
}

TEST(Smoothing, ProgressCalls) {
    Canvas(13, 6);
    g_progressStep = 1;
    BlurPass(g_image, 3);
    EXPECT_EQ(g_progressPos, 18);
    HardBlurPass(g_image);
    EXPECT_EQ(g_progressPos, 24);
    GaussianBlur(2, 50);
    EXPECT_EQ(g_progressPos, 43);
    BoxBlur(2);
    EXPECT_EQ(g_progressPos, 62);
}

TEST(Smoothing, PinnedPictures) {
    struct Case {
        const char* name;
        void (*run)();
        uint32_t clamp, wrap;
    } cases[] = {
        {"blur 3", [] { BlurPass(g_image, 3); }, 0x85d0656fu, 0xec7b452bu},
        {"hard", [] { HardBlurPass(g_image); }, 0x1ff66ff2u, 0xb8893a66u},
        {"gauss 4/30", [] { GaussianBlur(4, 30); }, 0x90de96f4u, 0x468bce28u},
        {"box 3", [] { BoxBlur(3); }, 0xb4f0cb07u, 0x70faed54u},
    };
    for (const Case& c : cases) {
        uint32_t got[2];
        for (uint8_t seamless : {0, 1}) {
            Canvas(15, 17);
            Picture(g_image, 5);
            Picture(g_layer, 6);
            g_seamless = seamless;
            c.run();
            got[seamless] = Checksum(g_image);
        }
        EXPECT_EQ(got[0], c.clamp) << c.name;
        EXPECT_EQ(got[1], c.wrap) << c.name;
    }
}

TEST(Smoothing, OddCanvasesAndHugeValues) {
    // Run under the sanitizers: windows far wider than the canvas, bounded
    // radii, and single rows and columns.
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {15, 17}})
        for (uint8_t seamless : {0, 1}) {
            Canvas(w, h);
            g_seamless = seamless;
            Picture(g_image, 3);
            BlurPass(g_image, 2);
            HardBlurPass(g_image);
            for (int32_t r : {0, 1, 250, 511, 512, 100000, INT32_MAX, -1, INT32_MIN}) {
                GaussianBlur(r, 100);
                GaussianBlur(r, INT32_MIN);
                GaussianBlur(r, INT32_MAX);
                BoxBlur(r);
            }
            if (w == 1 && h == 1) {
                // One pixel: every neighbour and tap is the pixel itself.
                FillBytes(g_image, 201, 4);
                BoxBlur(INT32_MAX);
                GaussianBlur(40, 60);
                EXPECT_EQ(g_image[0], 201);
                EXPECT_EQ(g_image[3], 201);
            }
        }
}

}  // namespace
