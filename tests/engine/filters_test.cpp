// Filters: the examples of each kind, a plain per-pixel version of the
// neighbour filters compared byte for byte over random records and sizes,
// pinned pictures with wrapping on and off, and hand-made words on tiny
// canvases.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "catalogue.h"
#include "fx_filters.h"
#include "kinds.h"
#include "picture_fixture.h"
#include "smoothing.h"

using namespace fixture;

namespace {

// Returns a writable reference to channel c of pixel (x, y) in a plane of rows g_canvasWidth
// pixels long, 4 bytes per pixel. For example, At(p, 2, 0, 0) on a 6-wide canvas is byte 8.
uint8_t& At(uint8_t* plane, int x, int y, int c) { return plane[(y * g_canvasWidth + x) * 4 + c]; }

// The pixel value P(x, y) of the filters: wrapped or clamped layer pixel.
const uint8_t* P(const std::vector<uint8_t>& layer, int64_t x, int64_t y, bool wrap) {
    // Coordinates arrive as int64_t so that callers can add record offsets as large as INT_MIN or
    // INT_MAX without overflowing before the wrap or clamp.
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    if (wrap) {
        // The double modulo maps any negative coordinate into 0 .. w - 1. For example, x = -3 with
        // w = 100 gives -3 % 100 = -3, then 97, then 97 % 100 = 97; clamping the same x gives 0.
        x = ((x % w) + w) % w;
        y = ((y % h) + h) % h;
    } else {
        x = std::clamp<int64_t>(x, 0, w - 1);
        y = std::clamp<int64_t>(y, 0, h - 1);
    }
    // Points at the four bytes of the chosen pixel; callers index it by channel.
    return layer.data() + (y * w + x) * 4;
}

TEST(FilterKinds, DescriptorTables) {
    // Each entry gives a filter id, a number and the default field values that FilterKinds() is
    // expected to hold for that kind.
    ExpectDefaultRecords(FilterKinds(), {
        {kBlurId, 20, {1, 0}},           {kGaussianBlurId, 24, {1, 50, 1}}, {kUnsharpMaskId, 24, {1, 1, 0}},
        {kMotionBlurId, 20, {5, 90}},    {kEdgeId, 24, {25, 0, 0}},         {kBumpId, 24, {128, 1, 1}},
        {kEmbossId, 36, {8, 45, 100, 0, 1, 0}}, {kMaximumId, 16, {1}},     {kMinimumId, 16, {1}},
        {kMedianId, 16, {0}},
    });
}

TEST(Blur, PassesAreTheSmoothingPasses) {
    // Both values of g_seamless are tried, so the pass equivalence must hold with wrapping on and
    // off.
    for (uint8_t seamless : {0, 1}) {
        Canvas(9, 7);
        g_seamless = seamless;
        Picture(g_image, 3);
        const auto start = Copy(g_image);
        // Zero pass counts must leave the picture byte for byte as it was.
        RunKind(kBlurId, Edit<BlurRecord>([](auto& r) { r.softBlur = 0; r.hardBlur = 0; }));
        EXPECT_TRUE(Same(g_image, start));
        RunKind(kBlurId, Edit<BlurRecord>([](auto& r) {
                    r.softBlur = -4; r.hardBlur = -1;
                }));  // negative counts: no passes
        EXPECT_TRUE(Same(g_image, start));
        // The default record runs one soft pass, so its result must equal a single BlurPass with
        // count 1 on the restored start picture.
        RunKind(kBlurId);
        const auto once = Copy(g_image);
        // The start picture is copied back before each direct call, so the run and the direct
        // passes both begin from the same bytes.
        FastCopy(g_image, start.data(), start.size());
        BlurPass(g_image, 1);
        EXPECT_TRUE(Same(g_image, once));
        FastCopy(g_image, start.data(), start.size());
        RunKind(kBlurId, Edit<BlurRecord>([](auto& r) { r.softBlur = 2; r.hardBlur = 3; }));
        const auto both = Copy(g_image);
        FastCopy(g_image, start.data(), start.size());
        // Two soft passes followed by three hard passes, in that order, must reproduce the soft 2,
        // hard 3 record.
        BlurPass(g_image, 2);
        for (int i = 0; i < 3; ++i) HardBlurPass(g_image);
        EXPECT_TRUE(Same(g_image, both));
    }
}

// poorQuality 1 must match BoxBlur(radius) whatever the roughness. poorQuality 0 must match
// GaussianBlur(radius, roughness). The last check makes sure the two routines differ on this
// picture, so the test can tell which one ran.
TEST(GaussianBlur, QualityChoosesTheRoutine) {
    Canvas(20, 11);
    Picture(g_image, 5);
    const auto start = Copy(g_image);
    RunKind(kGaussianBlurId, Edit<GaussianBlurRecord>([](auto& r) {
                r.radius = 3; r.roughness = 7; r.poorQuality = 1;
            }));
    const auto poor = Copy(g_image);
    FastCopy(g_image, start.data(), start.size());
    RunKind(kGaussianBlurId, Edit<GaussianBlurRecord>([](auto& r) {
                r.radius = 3; r.roughness = 90; r.poorQuality = 1;
            }));  // roughness ignored
    EXPECT_TRUE(Same(g_image, poor));
    FastCopy(g_image, start.data(), start.size());
    BoxBlur(3);
    EXPECT_TRUE(Same(g_image, poor));
    FastCopy(g_image, start.data(), start.size());
    RunKind(kGaussianBlurId, Edit<GaussianBlurRecord>([](auto& r) {
                r.radius = 3; r.roughness = 7; r.poorQuality = 0;
            }));
    const auto good = Copy(g_image);
    FastCopy(g_image, start.data(), start.size());
    GaussianBlur(3, 7);
    EXPECT_TRUE(Same(g_image, good));
    EXPECT_FALSE(Same(g_image, poor));
}

TEST(UnsharpMask, ThresholdAndDirection) {
    // Byte 0 of a pixel d above its blurred copy: find d by running with a
    // huge threshold first (no change), then compare 2d with the threshold.
    Canvas(5, 5);
    Picture(g_image, 9);
    const auto start = Copy(g_image);
    // The blurred copy is made with BlurPass at 2, the radius every record below uses, and each d
    // is measured against it.
    std::vector<uint8_t> blurred = start;
    BlurPass(blurred.data(), 2);
    // k = amount x 0.01 with the single-precision 0.01: 100 gives 1, 10
    // gives 0.099999994 (100 above gains 9), 3 gives 100 above a gain of 2.
    struct Case {
        int32_t amount, threshold;
        int gainOf100;
    } cases[] = {{100, 0, 100}, {100, 50, 100}, {100, 51, 100}, {10, 20, 9}, {3, 0, 2}, {0, 0, 0}, {250, 300, 250}};
    for (const Case& c : cases) {
        FastCopy(g_image, start.data(), start.size());
        RunKind(kUnsharpMaskId, Edit<UnsharpMaskRecord>([&](auto& r) {
                    r.amount = c.amount; r.radius = 2; r.threshold = c.threshold;
                }));
        const double k = float(c.amount * double(0.01f));
        EXPECT_EQ(int(100 * k), c.gainOf100);
        for (int32_t i = 0; i < g_imageBytes; ++i) {
            const int d = start[size_t(i)] - blurred[size_t(i)];
            // A byte is sharpened only when it lies above its blurred value and twice the gap
            // exceeds the threshold. Then it rises by the truncated d * k, capped at 255. For
            // example, threshold 50 leaves d = 25 alone (2d = 50, not above) but sharpens d = 26.
            // Negative and non-positive d never change.
            const int want = d > 0 && 2 * d > c.threshold ? std::min(255, start[size_t(i)] + int(d * k)) : start[size_t(i)];
            ASSERT_EQ(g_image[i], want) << "byte " << i << " amount " << c.amount;  // byte 3 included
        }
    }
    // Hand-made amounts: huge gains saturate, negative ones never wrap below 0.
    for (int32_t amount : {INT_MAX, INT_MIN}) {
        FastCopy(g_image, start.data(), start.size());
        RunKind(kUnsharpMaskId, Edit<UnsharpMaskRecord>([&](auto& r) { r.amount = amount; r.radius = 2; }));
        for (int32_t i = 0; i < g_imageBytes; ++i) {
            const int d = start[size_t(i)] - blurred[size_t(i)];
            if (d > 0) ASSERT_EQ(g_image[i], amount > 0 ? 255 : 0) << i;
            else ASSERT_EQ(g_image[i], start[size_t(i)]) << i;
        }
    }
}

TEST(UnsharpMask, EveryVectorFormMatchesTheRule) {
    // Each vector limit is paired with amounts that are negative, huge or paired with a negative
    // threshold. A threshold of -5 lets every positive d through.
    for (int32_t vectors : {kSse2, kAvx2, kAvx512})
        for (auto [amount, threshold] : {std::pair{150, 0}, {3, 51}, {-40, -5}, {INT_MAX, 7}, {100000, 300}, {77, 20}}) {
            ScopedThreads threads(3);
            SetVectorLimit(vectors);
            // 83 pixels make 332 bytes per row, not a multiple of 16, 32 or 64, so the row tails
            // after the whole vectors are exercised too.
            Canvas(83, 5);
            Picture(g_image, uint32_t(amount));
            const auto start = Copy(g_image);
            std::vector<uint8_t> blurred = start;
            BlurPass(blurred.data(), 2);
            RunKind(kUnsharpMaskId, Edit<UnsharpMaskRecord>([amount = amount, threshold = threshold](auto& r) {
                        r.amount = amount; r.radius = 2; r.threshold = threshold;
                    }));
            // The widest limit is set again right after the run, so the reduced limit does not
            // carry into the next case.
            SetVectorLimit(kAvx512);
            const double k = float(amount * double(0.01f));
            for (int32_t i = 0; i < g_imageBytes; ++i) {
                const int d = start[size_t(i)] - blurred[size_t(i)];
                const double v = d > 0 && 2 * d > threshold ? start[size_t(i)] + std::trunc(d * k) : start[size_t(i)];
                // The rule is computed in double and clamped to 0 .. 255 before narrowing. For
                // example, amount -40 gives k near -0.4, so d = 50 lowers the byte by 20, stopping
                // at 0.
                ASSERT_EQ(g_image[i], uint8_t(std::clamp(v, 0.0, 255.0))) << "byte " << i << " form " << vectors;
            }
        }
}

// Motion Blur by the letter: the 2L taps, wrapped once or clamped.
void MotionBlurReference(const std::vector<uint8_t>& layer, std::vector<uint8_t>& out, int32_t L, int32_t angle,
                         bool wrap) {
    // The factor converts degrees to radians.
    const double a = angle * 0.017453292519943295;
    // Sine and cosine are rounded to float and then widened, so tap offsets are computed from
    // single-precision directions.
    const float s = float(std::sin(a)), c = float(std::cos(a));
    const int w = g_canvasWidth, h = g_canvasHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                int sum = 0;
                // The taps run over t = -L .. L - 1, and each offset is truncated toward zero by
                // int(). At angle 90, s is 1 and c is close to 0, so py stays y and px runs over x
                // - L .. x + L - 1.
                for (int i = 0; i < 2 * L; ++i) {
                    const int t = i - L;
                    int px = x + int(t * double(s)), py = y + int(t * double(c));
                    if (wrap) {
                        // Wrapping adds or subtracts one side only. This is enough because the
                        // stored length never exceeds half the shorter side.
                        px = px < 0 ? px + w : (px >= w ? px - w : px);
                        py = py < 0 ? py + h : (py >= h ? py - h : py);
                    } else {
                        px = std::clamp(px, 0, w - 1);
                        py = std::clamp(py, 0, h - 1);
                    }
                    sum += layer[size_t((py * w + px) * 4 + ch)];
                }
                // Integer division truncates the mean. Channel 3 is never written, so out keeps
                // its alpha byte.
                out[size_t((y * w + x) * 4 + ch)] = uint8_t(sum / (2 * L));
            }
}

TEST(MotionBlur, SpanAndReference) {
    // Angle 90, length 5: the ten pixels x - 5 .. x + 4 of the row.
    Canvas(32, 12);
    Picture(g_image, 4);
    const auto start = Copy(g_image);
    RunKind(kMotionBlurId, Edit<MotionBlurRecord>([](auto& r) { r.length = 5; r.angle = 90; }));
    for (int y = 0; y < 12; ++y)
        for (int x = 5; x < 28; ++x) {
            int sum = 0;
            for (int i = x - 5; i < x + 5; ++i) sum += start[size_t((y * 32 + i) * 4 + 1)];
            ASSERT_EQ(At(g_image, x, y, 1), sum / 10) << x << "," << y;
            ASSERT_EQ(At(g_image, x, y, 3), start[size_t((y * 32 + x) * 4 + 3)]);
        }
    // The sweep covers narrow, tiny and square canvases and lengths far above half a side, with
    // wrapping off and on.
    for (auto [w, h] : {std::pair{32, 12}, {7, 23}, {2, 2}, {41, 40}})
        for (uint8_t seamless : {0, 1})
            for (auto [L, angle] : {std::pair{5, 0}, {1, 45}, {3, 200}, {6, 359}, {20, 77}, {1000, 123}}) {
                Canvas(w, h);
                g_seamless = seamless;
                Picture(g_image, uint32_t(L + angle));
                auto want = Copy(g_image);
                Rec r = KindRecord(kMotionBlurId, Edit<MotionBlurRecord>([L = L, angle = angle](auto& r) {
                                       r.length = L; r.angle = angle;
                                   }));
                RunEffect(r.get());
                // The run writes the length back clamped to half the shorter side. For example, 2
                // x 2 with L 5 stores 1, and 41 x 40 with L 1000 stores 20.
                const int32_t stored = As<MotionBlurRecord>(r).length;
                EXPECT_EQ(stored, std::min(L, std::min(w, h) / 2));
                // The reference reads g_layer, which after the run holds the pixels the filter
                // read, and uses the stored length.
                const auto layer = Copy(g_layer);
                MotionBlurReference(layer, want, stored, angle, seamless == 1);
                EXPECT_TRUE(Same(g_image, want)) << w << "x" << h << " L " << L << " angle " << angle;
            }
    // A length of 1000 on 256 x 128 is stored back as 64; 0 changes nothing.
    Canvas(256, 128);
    Rec r = KindRecord(kMotionBlurId, Set(&MotionBlurRecord::length, 1000));
    RunEffect(r.get());
    EXPECT_EQ(As<MotionBlurRecord>(r).length, 64);
    // A length of 0, a one-pixel side (half of 1 is 0) and a 1 x 1 canvas must each leave the
    // picture unchanged.
    for (auto [w, h, L] : {std::tuple{9, 9, 0}, {1, 9, 5}, {1, 1, 3}}) {
        Canvas(w, h);
        Picture(g_image, 8);
        const auto before = Copy(g_image);
        RunKind(kMotionBlurId, Set(&MotionBlurRecord::length, L));
        EXPECT_TRUE(Same(g_image, before)) << w << "x" << h;
    }
}

// Every vector form, with the sums of up to 180 taps in 16 bits and longer
// ones in 32, on pictures with saturated areas (sums at their largest).
TEST(MotionBlur, EveryVectorFormMatchesTheReference) {
    for (int32_t vectors : {kSse2, kAvx2, kAvx512})
        for (auto [L, angle, seamless] : {std::tuple{90, 90, 0}, {91, 0, 1}, {90, 33, 1}, {7, 250, 0}, {1, 90, 1}}) {
            ScopedThreads threads(3);
            SetVectorLimit(vectors);
            Canvas(187, 183);
            g_seamless = uint8_t(seamless);
            Picture(g_image, uint32_t(L * angle));
            // The first half of the bytes is set to 255 so that some tap sums reach their largest
            // value, 255 times 2L.
            for (int32_t i = 0; i < g_imageBytes / 2; ++i) g_image[i] = 255;
            auto want = Copy(g_image);
            RunKind(kMotionBlurId, Edit<MotionBlurRecord>([L = L, angle = angle](auto& r) { r.length = L; r.angle = angle; }));
            SetVectorLimit(kAvx512);
            MotionBlurReference(Copy(g_layer), want, L, angle, seamless == 1);
            ASSERT_TRUE(Same(g_image, want)) << "form " << vectors << " L " << L << " angle " << angle;
        }
}

// Edge, Bump, Maximum, Minimum and Median by the letter.
void NeighbourReference(const EffectRecord& record, std::vector<uint8_t>& img, bool wrap) {
    const int id = record.effectId;
    // The input is copied first, so every output byte is computed from unmodified neighbours. Only
    // channels 0 .. 2 are written; alpha stays.
    const std::vector<uint8_t> layer = img;
    const int w = g_canvasWidth, h = g_canvasHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                uint8_t& out = img[size_t((y * w + x) * 4 + ch)];
                const int c = P(layer, x, y, wrap)[ch];
                if (id == kEdgeId) {
                    const EdgeRecord& e = RecordAs<EdgeRecord>(record);
                    // Edge gain is amount times 0.1 in single precision. Output is c plus the
                    // truncated |c - o| * k, clamped. For example, c = 100, o = 40 and amount 10
                    // give k = 1 and 100 + 60 = 160.
                    const double k = float(e.amount * double(0.1f));
                    const int o = P(layer, int64_t(x) + e.xOffset, int64_t(y) + e.yOffset, wrap)[ch];
                    out = uint8_t(std::clamp(c + std::trunc(std::abs(c - o) * k), 0.0, 255.0));
                } else if (id == kBumpId) {
                    const BumpRecord& b = RecordAs<BumpRecord>(record);
                    // Bump compares each pixel with the one depth steps along both axes. (a - c) *
                    // contrast + brightness is formed in 64 bits, which holds 255 times INT_MAX,
                    // and is clamped to 0 .. 255 to pick the row of g_shadeTable.
                    const int a = P(layer, int64_t(x) + b.depth, int64_t(y) + b.depth, wrap)[ch];
                    const int64_t v = std::clamp<int64_t>(int64_t(a - c) * b.contrast + b.brightness, 0, 255);
                    out = g_shadeTable[v][c];
                } else if (id == kMaximumId || id == kMinimumId) {
                    // Maximum and Minimum take the plus-shaped five: the centre and its four
                    // direct neighbours, each wrapped or clamped.
                    int v[5] = {c, P(layer, x + 1, y, wrap)[ch], P(layer, x, y + 1, wrap)[ch],
                                P(layer, x - 1, y, wrap)[ch], P(layer, x, y - 1, wrap)[ch]};
                    out = uint8_t(id == kMaximumId ? *std::max_element(v, v + 5) : *std::min_element(v, v + 5));
                } else {  // Median
                    // Median reads by flat pixel index and ignores wrap. Below is i + w except on
                    // the last row, where the pixel itself is used. Above jumps to the last row
                    // when y is 0. Left and right step through the flat array, so at row ends they
                    // read the neighbouring row, clamping only at the first and last pixel.
                    const int64_t i = int64_t(y) * w + x, n = int64_t(w) * h;
                    auto byteOf = [&](int64_t p) { return int(layer[size_t(p * 4 + ch)]); };
                    int v[5] = {c, byteOf(y == h - 1 ? i : i + w), byteOf(y == 0 ? int64_t(h - 1) * w + x : i - w),
                                byteOf(i + 1 < n ? i + 1 : i), byteOf(i > 0 ? i - 1 : i)};
                    // Sorting the five values and taking v[2] gives their median.
                    std::sort(v, v + 5);
                    out = uint8_t(v[2]);
                }
            }
}

TEST(NeighbourFilters, MatchTheirReadingOverRandomRecords) {
    uint32_t seed = 77;
    // A linear congruential step keeps the random records the same on every run; next(n) takes the
    // bits from 8 up, modulo n.
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const int ids[] = {kEdgeId, kBumpId, kMaximumId, kMinimumId, kMedianId};
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 3}, {17, 13}, {64, 16}})
        for (int id : ids)
            for (int trial = 0; trial < 6; ++trial)
                for (uint8_t seamless : {0, 1}) {
                    Canvas(w, h);
                    g_seamless = seamless;
                    // The picture is seeded from the current seed, so each trial sees different
                    // pixels as well as a different record.
                    Picture(g_image, seed);
                    Rec r = KindRecord(id);
                    if (id == kEdgeId) {
                        EdgeRecord& e = As<EdgeRecord>(r);
                        e.amount = int32_t(next(300)) - 20;
                        // Offsets range from -3 to 2w - 4, covering negative values and values
                        // past the side. Trial 5 uses the largest gain.
                        e.xOffset = int32_t(next(2 * w)) - 3;
                        e.yOffset = int32_t(next(2 * h)) - 3;
                        if (trial == 5) e.amount = INT_MAX, e.xOffset = 1, e.yOffset = 1;
                    } else if (id == kBumpId) {
                        BumpRecord& b = As<BumpRecord>(r);
                        b.brightness = int32_t(next(300)) - 20;
                        b.contrast = int32_t(next(80)) - 8;
                        b.depth = int32_t(next(80)) - 40;
                        // Trial 5 puts the extremes into every Bump field to exercise the 64-bit
                        // product and the clamp.
                        if (trial == 5) b.brightness = INT_MIN, b.contrast = INT_MAX, b.depth = INT_MIN;
                    } else if (id == kMedianId) {
                        As<NoParameterRecord>(r).unused = 1;
                    } else {
                        // A rank amount of 1 means a single pass, matching the single reference
                        // call below.
                        As<RankRecord>(r).amount = 1;
                    }
                    // The offsets are copied before the run because the run writes clamped offsets
                    // back into the record.
                    const EdgeRecord before = id == kEdgeId ? As<EdgeRecord>(r) : EdgeRecord{};
                    std::vector<uint8_t> want = Copy(g_image);
                    RunEffect(r.get());
                    if (id == kEdgeId) {
                        // Offsets taken as unsigned: above the side less one becomes it.
                        const EdgeRecord& after = As<EdgeRecord>(r);
                        // For example, on width 17 an xOffset of -2 and one of 20 are both stored
                        // as 16, while 5 stays 5.
                        EXPECT_EQ(after.xOffset, uint32_t(before.xOffset) > uint32_t(w - 1) ? w - 1 : before.xOffset);
                        EXPECT_EQ(after.yOffset, uint32_t(before.yOffset) > uint32_t(h - 1) ? h - 1 : before.yOffset);
                    }
                    // The reference receives the record after the run, so it works with the
                    // clamped offsets the filter used.
                    NeighbourReference(*r, want, seamless == 1);
                    ASSERT_TRUE(Same(g_image, want)) << "kind " << id << " trial " << trial << " " << w << "x" << h
                                                     << " seamless " << int(seamless);
                }
}

// The vector forms of the neighbour filters (16, 32 and 64 bytes at a time,
// with the row ends in between) against the same reading, on rows of many
// widths, split into bands of a few rows; Edge with gains above and below 1,
// negative and saturating.
TEST(NeighbourFilters, EveryVectorFormMatchesTheReading) {
    auto edge = [](int32_t amount, int32_t xOffset, int32_t yOffset) {
        return Edit<EdgeRecord>([=](auto& r) { r.amount = amount; r.xOffset = xOffset; r.yOffset = yOffset; });
    };
    struct Case {
        int id;
        RecordEdit edit;
    } cases[] = {{kMedianId, Set(&NoParameterRecord::unused, 0)},
                 {kMaximumId, Set(&RankRecord::amount, 1)},
                 {kMinimumId, Set(&RankRecord::amount, 1)},
                 {kMaximumId, Set(&RankRecord::amount, 2)},
                 {kEdgeId, edge(25, 1, 0)},
                 {kEdgeId, edge(-7, 2, 1)},
                 {kEdgeId, edge(3000, 0, 1)},
                 {kEdgeId, edge(1, 5, 0)},
                 {kBumpId, Edit<BumpRecord>([](auto& r) { r.brightness = 100; r.contrast = 3; r.depth = -2; })}};
    for (int32_t vectors : {kSse2, kAvx2, kAvx512})
        for (auto [w, h] : {std::pair{83, 5}, {300, 3}, {16, 7}, {3, 4}})
            for (const Case& c : cases)
                for (uint8_t seamless : {0, 1}) {
                    ScopedThreads threads(3);
                    SetVectorLimit(vectors);
                    Canvas(w, h);
                    g_seamless = seamless;
                    Picture(g_image, uint32_t(w * 7 + c.id));
                    std::vector<uint8_t> want = Copy(g_image);
                    Rec r = KindRecord(c.id, c.edit);
                    // Maximum and Minimum with amount n repeat the plus-shaped pass n times, so
                    // the reference is applied n times. The other kinds get one pass.
                    const int passes = c.id == kMaximumId || c.id == kMinimumId ? As<RankRecord>(r).amount : 1;
                    RunEffect(r.get());
                    std::vector<uint8_t> layer;
                    for (int p = 0; p < passes; ++p) {
                        // layer keeps the input of the last reference pass and is compared with
                        // g_layer below.
                        layer = want;
                        NeighbourReference(*r, want, seamless == 1);
                    }
                    SetVectorLimit(kAvx512);
                    ASSERT_TRUE(Same(g_image, want)) << "kind " << c.id << " form " << vectors << " " << w << "x" << h
                                                     << " seamless " << int(seamless);
                    EXPECT_TRUE(Same(g_layer, layer)) << "the layer holds the image before the last pass";
                }
}

// A canvas too large for the caches is written past them, from the first
// whole vector of each row on; the bytes are those of the reading.
TEST(NeighbourFilters, LargeCanvasesMatchTheReading) {
    struct Case {
        int32_t vectors;
        int id;
        uint8_t seamless;
    };
    for (const Case c : {Case{kSse2, kMaximumId, 0}, Case{kAvx2, kMedianId, 1}, Case{kAvx512, kMinimumId, 1}}) {
        ScopedThreads threads(0);
        SetVectorLimit(c.vectors);
        // Each row is 8204 bytes, 12 past a multiple of 64, so every row ends in a partial vector.
        Canvas(2051, 2049);  // more than 16 MiB, rows not whole vectors
        g_seamless = c.seamless;
        Picture(g_image, uint32_t(c.vectors * 3 + c.id));
        std::vector<uint8_t> want = Copy(g_image);
        Rec r = KindRecord(c.id);
        RunEffect(r.get());
        NeighbourReference(*r, want, c.seamless == 1);
        SetVectorLimit(kAvx512);
        ASSERT_TRUE(Same(g_image, want)) << "kind " << c.id << " form " << c.vectors;
    }
}

TEST(Edge, Examples) {
    Canvas(6, 1);
    // A flat 6 x 1 canvas of 40 with one byte of 100 lets a single output be traced by hand.
    FillBytes(g_image, 40, size_t(g_imageBytes));
    At(g_image, 2, 0, 0) = 100;
    auto before = Copy(g_image);
    // With both offsets 0, each pixel is compared with itself, so |c - o| is 0 everywhere.
    RunKind(kEdgeId);  // offsets 0: unchanged
    EXPECT_TRUE(Same(g_image, before));
    RunKind(kEdgeId, Edit<EdgeRecord>([](auto& r) { r.amount = 10; r.xOffset = 1; }));
    // Pixel 2 is compared with pixel 3 (40): k is 1, so 100 + 60 = 160.
    EXPECT_EQ(At(g_image, 2, 0, 0), 160);
    Canvas(100, 80);
    Rec r = KindRecord(kEdgeId, Set(&EdgeRecord::xOffset, -3));
    RunEffect(r.get());
    // -3 is read as unsigned, which exceeds width - 1, so 99 is written back.
    EXPECT_EQ(As<EdgeRecord>(r).xOffset, 99);
}

TEST(Bump, NeutralRecords) {
    Canvas(10, 10);
    Picture(g_image, 2);
    auto before = Copy(g_image);
    // Depth 0 compares each pixel with itself, so a - c is 0 and the picture must come back
    // unchanged.
    RunKind(kBumpId, Set(&BumpRecord::depth, 0));
    EXPECT_TRUE(Same(g_image, before));
    FillBytes(g_image, 90, size_t(g_imageBytes));
    before = Copy(g_image);
    // On a flat picture every a - c is 0 as well, and the default record must keep every byte at
    // 90.
    RunKind(kBumpId);
    EXPECT_TRUE(Same(g_image, before));
}

// Emboss by the letter, with the map read as one flat array.
void EmbossReference(const EmbossRecord& e, const uint8_t* source, std::vector<uint8_t>& img, bool wrap) {
    // The distance is clamped to 0 .. 128. The map has one border column on each side (ms = w + 2)
    // and D + 2 extra rows below for the taps that reach down.
    const int w = g_canvasWidth, h = g_canvasHeight, D = std::clamp(e.distance, 0, 128);
    const int ms = w + 2;
    std::vector<uint8_t> map(size_t(ms * (h + D + 2)));
    for (int j = 0; j < h; ++j) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = source + (j * w + x) * 4;
            // The height of a pixel is the sum of three weight tables, indexed by its byte 2, byte
            // 1 and byte 0, narrowed to 8 bits.
            map[size_t(j * ms + x + 1)] = uint8_t(g_weightRed[p[2]] + g_weightGreen[p[1]] + g_weightBlue[p[0]]);
        }
        // Border columns copy the opposite edge column when wrapping and repeat the nearest column
        // otherwise.
        map[size_t(j * ms)] = map[size_t(j * ms + (wrap ? w : 1))];
        map[size_t(j * ms + w + 1)] = map[size_t(j * ms + (wrap ? 1 : w))];
    }
    for (int j = h; j < h + D + 2; ++j)
        for (int i = 0; i < ms; ++i) map[size_t(j * ms + i)] = map[size_t((wrap ? j % h : h - 1) * ms + i)];
    // M shifts i by one so that i = -1 reads the left border column. An i past the row continues
    // into the following row of the flat map.
    auto M = [&](int i, int j) { return int(map[size_t(j * ms + i + 1)]); };
    const double az = e.angle * 0.017453292519943295, el = e.elevation * 0.017453292519943295;
    // The light vector comes from azimuth and elevation scaled by 255.9 and truncated. lz uses the
    // elevation rounded to float first.
    const int lx = int(std::cos(az) * std::cos(el) * 255.9), ly = int(std::sin(az) * std::cos(el) * 255.9);
    const int lz = int(std::sin(double(float(el))) * 255.9);
    // A contrast of 0 is treated as 1. Large contrasts make nz 0; for example, 2000 gives 1530 /
    // 2000 = 0.
    const int nz = 1530 / (e.contrast == 0 ? 1 : e.contrast);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // nx subtracts three heights at column x + D from three at column x - 1. ny subtracts
            // three heights on row y from three on row y + D + 1.
            const int nx = M(x - 1, y) + M(x - 1, y + 1) + M(x - 1, y + 2) - M(x + D, y) - M(x + D, y + 1) - M(x + D, y + 2);
            const int ny = M(x - 1, y + D + 1) + M(x, y + D + 1) + M(x + 1, y + D + 1) - M(x - 1, y) - M(x, y) - M(x + 1, y);
            int shade;
            // A flat neighbourhood uses lz alone, never below 0.
            if (nx == 0 && ny == 0) shade = std::max(lz, 0);
            else {
                const int ndotl = nx * lx + ny * ly + nz * lz;
                // The shade is the light component along the normal, n·l / |n|, with 0 when it
                // points away. Each colour byte is then scaled by shade / 256 through the shift.
                shade = ndotl < 0 ? 0 : int(ndotl / std::sqrt(double(nx * nx + ny * ny + nz * nz)));
            }
            for (int ch = 0; ch < 3; ++ch) {
                uint8_t& b = img[size_t((y * w + x) * 4 + ch)];
                b = uint8_t((b * shade) >> 8);
            }
        }
}

TEST(Emboss, UniformGreyAndLight) {
    struct Case {
        int32_t elevation;
        int want;
    } cases[] = {{100, 196}, {90, 199}, {0, 0}, {180, 0}, {200, 0}, {-90, 0}};
    for (const Case& c : cases) {
        Canvas(12, 9);
        FillBytes(g_image, 200, size_t(g_imageBytes));
        RunKind(kEmbossId, Set(&EmbossRecord::elevation, c.elevation));
        for (int32_t i = 0; i < g_imageBytes; ++i)
            ASSERT_EQ(g_image[i], (i & 3) == 3 ? 200 : c.want) << "elevation " << c.elevation << " byte " << i;
    }
}

TEST(Emboss, MatchesItsReadingOverRandomRecords) {
    uint32_t seed = 5;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {16, 11}, {64, 16}})
        for (int trial = 0; trial < 8; ++trial)
            for (uint8_t seamless : {0, 1}) {
                Canvas(w, h, 2);
                g_seamless = seamless;
                Picture(g_image, seed);
                Picture(g_buffers[1], seed + 1);
                Rec r = KindRecord(kEmbossId);
                EmbossRecord& e = As<EmbossRecord>(r);
                e.contrast = int32_t(next(300)) - 10;
                e.angle = int32_t(next(720)) - 360;
                e.elevation = int32_t(next(400)) - 100;
                e.useMap = int32_t(next(2));
                e.distance = int32_t(next(140)) - 4;
                e.bufferIndex = int32_t(next(2));
                // Trial 0 uses the default field values listed in the descriptor table. Trial 1
                // checks the clamp to 128, and trial 2 checks a contrast of 0.
                if (trial == 0) {
                    e.contrast = 8, e.angle = 45, e.elevation = 100;
                    e.useMap = 0, e.distance = 1, e.bufferIndex = 0;
                }
                if (trial == 1) e.distance = 1000;
                if (trial == 2) e.contrast = 0;
                const EmbossRecord asked = e;
                std::vector<uint8_t> want = Copy(g_image);
                // With useMap set, heights come from the chosen buffer rather than the picture
                // itself, copied before the run.
                const std::vector<uint8_t> source = asked.useMap ? Copy(g_buffers[size_t(asked.bufferIndex)]) : want;
                RunEffect(r.get());
                EmbossReference(asked, source.data(), want, seamless == 1);
                ASSERT_TRUE(Same(g_image, want)) << "trial " << trial << " " << w << "x" << h;
                if (asked.useMap) {
                    // A run that reads a map must also leave g_selectedBuffer on the buffer it
                    // used.
                    EXPECT_EQ(g_selectedBuffer, g_buffers[size_t(asked.bufferIndex)]);
                }
            }
    // A map buffer that does not exist leaves the image alone.
    Canvas(8, 8, 2);
    Picture(g_image, 1);
    const auto before = Copy(g_image);
    // Indices past the buffers, negative or huge, must leave the picture untouched.
    for (int32_t index : {2, -1, INT_MAX}) {
        RunKind(kEmbossId, Edit<EmbossRecord>([&](auto& r) { r.useMap = 1; r.bufferIndex = index; }));
        EXPECT_TRUE(Same(g_image, before)) << index;
    }
}

TEST(Emboss, EveryVectorFormMatchesTheReading) {
    auto emboss = [](int32_t contrast, int32_t angle, int32_t elevation, int32_t useMap, int32_t distance) {
        return Edit<EmbossRecord>([=](auto& r) {
            r.contrast = contrast; r.angle = angle; r.elevation = elevation;
            // bufferIndex follows useMap, so records that use a map read buffer 1, the one filled
            // below.
            r.useMap = useMap; r.distance = distance; r.bufferIndex = useMap;
        });
    };
    // The records cover contrast 2000 (nz 0), and distances 0 and 128 at both ends of the clamp.
    const RecordEdit records[] = {emboss(8, 45, 100, 0, 1), emboss(1, 200, 30, 0, 4), emboss(255, 10, 170, 1, 2),
                                  emboss(2000, 300, 60, 0, 0), emboss(3, 0, 90, 0, 128)};
    for (int32_t vectors : {kSse2, kAvx2, kAvx512})
        for (auto [w, h] : {std::pair{83, 7}, {200, 5}, {17, 3}})
            for (const RecordEdit& edit : records)
                for (uint8_t seamless : {0, 1}) {
                    ScopedThreads threads(3);
                    SetVectorLimit(vectors);
                    Canvas(w, h, 2);
                    g_seamless = seamless;
                    Rec r = KindRecord(kEmbossId, edit);
                    const EmbossRecord asked = As<EmbossRecord>(r);
                    Picture(g_image, uint32_t(w + asked.contrast));
                    Picture(g_buffers[1], uint32_t(h + asked.angle));
                    std::vector<uint8_t> want = Copy(g_image);
                    const std::vector<uint8_t> source = asked.useMap ? Copy(g_buffers[1]) : want;
                    RunEffect(r.get());
                    SetVectorLimit(kAvx512);
                    EmbossReference(asked, source.data(), want, seamless == 1);
                    ASSERT_TRUE(Same(g_image, want)) << "form " << vectors << " " << w << "x" << h << " contrast "
                                                     << asked.contrast;
                }
}

TEST(Rank, PlusSignDiamondAndCounts) {
    for (bool largest : {true, false}) {
        const int id = largest ? kMaximumId : kMinimumId;
        for (int32_t amount : {1, 2}) {
            Canvas(9, 9);
            FillBytes(g_image, largest ? 0 : 255, size_t(g_imageBytes));
            // A single extreme pixel at the centre grows, over n plus-shaped passes, into a
            // diamond of Manhattan radius n. Only channel 1 is checked.
            for (int c = 0; c < 3; ++c) At(g_image, 4, 4, c) = largest ? 255 : 0;
            RunKind(id, Set(&RankRecord::amount, amount));
            int marked = 0;
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 9; ++x) {
                    const bool in = std::abs(x - 4) + std::abs(y - 4) <= amount;
                    EXPECT_EQ(At(g_image, x, y, 1), in == largest ? 255 : 0) << x << "," << y;
                    marked += in;
                }
            // A radius of 1 covers 1 + 4 = 5 pixels, and a radius of 2 covers 1 + 4 + 8 = 13.
            EXPECT_EQ(marked, amount == 1 ? 5 : 13);
        }
        Canvas(5, 5);
        Picture(g_image, 6);
        const auto before = Copy(g_image);
        // Zero and negative amounts run no pass and leave the picture unchanged.
        for (int32_t amount : {0, -3, INT_MIN}) {
            RunKind(id, Set(&RankRecord::amount, amount));
            EXPECT_TRUE(Same(g_image, before)) << amount;
        }
    }
}

TEST(Median, DotLineAndEdges) {
    Canvas(9, 9);
    At(g_image, 4, 4, 0) = 255;
    RunKind(kMedianId);
    // The lone 255 is the only non-zero value among the five of any pixel, so every median is 0.
    for (int32_t i = 0; i < g_imageBytes; ++i) ASSERT_EQ(g_image[i], 0);
    // A horizontal white line keeps all but its two end pixels.
    Canvas(12, 5);
    for (int x = 2; x < 10; ++x) At(g_image, x, 2, 1) = 255;
    RunKind(kMedianId);
    // The end pixels 2 and 9 see only one lit neighbour, two lit values of five, so they drop to
    // 0. Inner pixels see three lit values and stay 255.
    for (int x = 0; x < 12; ++x) EXPECT_EQ(At(g_image, x, 2, 1), x > 2 && x < 9 ? 255 : 0) << x;
}

TEST(Filters, PinnedPictures) {
    // Each record is pinned to two values, one per wrapping setting. Median's two are equal.
    ExpectPinnedPictures({
        {kBlurId, Edit<BlurRecord>([](auto& r) { r.softBlur = 2; r.hardBlur = 1; }), {887267650, 1327772623}},
        {kGaussianBlurId,
         Edit<GaussianBlurRecord>([](auto& r) { r.poorQuality = 0; r.radius = 4; }),
         {2445955197, 3397301743}},
        {kGaussianBlurId, Set(&GaussianBlurRecord::radius, 4), {720997241, 1495727560}},
        {kUnsharpMaskId,
         Edit<UnsharpMaskRecord>([](auto& r) { r.amount = 250; r.radius = 3; r.threshold = 10; }),
         {3527921937, 3371280825}},
        {kMotionBlurId, Edit<MotionBlurRecord>([](auto& r) { r.length = 7; r.angle = 33; }), {1701917564, 1560766335}},
        {kEdgeId,
         Edit<EdgeRecord>([](auto& r) { r.amount = 30; r.xOffset = 2; r.yOffset = 3; }),
         {3660459840, 1599857721}},
        {kBumpId,
         Edit<BumpRecord>([](auto& r) { r.brightness = 100; r.contrast = 3; r.depth = -2; }),
         {382331044, 3349883634}},
        {kEmbossId,
         Edit<EmbossRecord>([](auto& r) { r.contrast = 20; r.angle = 130; r.elevation = 40; r.distance = 3; }),
         {1546481299, 1741867639}},
        {kMaximumId, Set(&RankRecord::amount, 3), {4114894615, 1110922474}},
        {kMinimumId, Set(&RankRecord::amount, 2), {4167161551, 1945416103}},
        {kMedianId, {}, {1971522745, 1971522745}},
    });
}

TEST(Filters, ProgressAddsUpToAnEntry) {
    for (const KindDesc& kind : FilterKinds())
        for (auto [w, h] : {std::pair{1, 1}, {13, 7}}) {
            ScopedHost scoped;
            Canvas(w, h);
            Picture(g_image, 3);
            // Every filter kind, run on 1 x 1 and 13 x 7, must advance g_progressPos by a whole
            // entry of 32, within 0.01.
            RunKind(kind.effectId);
            // A Motion Blur of length 0 (a one-pixel side) does nothing.
            const float want = kind.effectId == kMotionBlurId && std::min(w, h) < 2 ? 0.0f : 32.0f;
            EXPECT_NEAR(g_progressPos, want, 0.01f) << "kind " << kind.effectId << " " << w << "x" << h;
        }
}

}  // namespace
