// Special effects: the examples of Zoom, Rotate, Seamless, Border and Tilt,
// the written-back clamps, a plain per-pixel version of the nearest Zoom and of
// Seamless, pinned pictures with wrapping on and off, and hand-made words on
// tiny canvases.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "catalogue.h"
#include "fx_special.h"
#include "kinds.h"
#include "picture_fixture.h"
#include "samplers.h"

using namespace fixture;

namespace {

// Returns the first byte of pixel (x, y) in a plane whose rows are g_canvasWidth pixels of 4 bytes
// each, with no bounds check; for example, width 12 puts (1, 3) at byte (3 * 12 + 1) * 4 = 148.
uint8_t* Px(uint8_t* plane, int x, int y) { return plane + (y * g_canvasWidth + x) * 4; }
// Compares only bytes 0 to 2, so checks built on it ignore whatever an effect leaves in byte 3.
bool SameRgb(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

TEST(SpecialKinds, DescriptorTables) {
    // Each size is the record's byte count: three 4-byte header words plus one word per listed
    // default, so Zoom's five defaults give 4 * (3 + 5) = 32.
    ExpectDefaultRecords(SpecialKinds(), {
        {kZoomId, 32, {100, 0, 0, 1, 0}},
        {kRotateId, 24, {0, 100, 1}},
        {kSeamlessId, 16, {1}},
        {kBorderId, 36, {1, 0xFFFFFF, 255, 0, 0, 4}},
        {kTiltId, 20, {0, 0}},
    });
}

// Each case writes one out-of-range value, runs the effect on a canvas of the given size, and
// reads the field back to see the stored clamp: 500 → 255 and -500 → -99 are w - 1 and 1 - h for
// Zoom, 127 is 256 / 2 - 1 for Seamless, and Tilt's ±100 and ±40 are twice the width and height.
TEST(SpecialKinds, ClampsWrittenBack) {
    const RecordField zoomX(&ZoomRecord::xOffset), zoomY(&ZoomRecord::yOffset), distribution(&SeamlessRecord::distribution),
        borderSize(&BorderRecord::size), tiltX(&TiltRecord::xOffset), tiltY(&TiltRecord::yOffset);
    struct Case {
        int id, w, h;
        // A reference to RecordField lets one table name fields of different record types.
        const RecordField& field;
        int32_t value, want;
    } cases[] = {
        {kZoomId, 256, 256, zoomX, 500, 255},           {kZoomId, 256, 100, zoomY, -500, -99},
        {kSeamlessId, 256, 128, distribution, 500, 127}, {kSeamlessId, 256, 128, distribution, -1, 127},
        {kBorderId, 256, 128, borderSize, 300, 128},    {kBorderId, 1, 1, borderSize, 5, 0},
        {kTiltId, 50, 20, tiltX, 101, 100},             {kTiltId, 50, 20, tiltX, -101, -100},
        {kTiltId, 50, 20, tiltY, 41, 40},               {kTiltId, 50, 20, tiltY, -41, -40},
    };
    for (const Case& c : cases) {
        Canvas(c.w, c.h);
        Rec r = KindRecord(c.id, c.field.To(c.value));
        RunEffect(r.get());
        // The value is read from the record after the run, so the case fails unless the clamped
        // value is stored back.
        EXPECT_EQ(c.field.In(r), c.want) << c.id << " value " << c.value;
    }
}

TEST(Zoom, IdentityAndMagnification) {
    Canvas(256, 16);
    Picture(g_image, 1);
    const auto start = Copy(g_image);
    // The defaults are 100 %, no offset and no antialiasing, so every byte must come back
    // unchanged.
    RunKind(kZoomId);
    EXPECT_TRUE(Same(g_image, start));  // all four bytes
    RunKind(kZoomId, Set(&ZoomRecord::antialiasing, 1));
    // With antialiasing on, only the colour bytes are compared.
    for (int32_t i = 0; i < g_pixelCount; ++i) ASSERT_TRUE(SameRgb(g_image + i * 4, start.data() + i * 4)) << i;
    // 200 %: destination column x shows source column 64 + x / 2.
    FastCopy(g_image, start.data(), start.size());
    // Restoring the picture first makes the 200 % run start from the same source. Doubling 256 x
    // 16 gives 512 x 32, centred with a margin of (256 - 512) / 2 = -128 columns and -8 rows,
    // which is source column 64 and row 4.
    RunKind(kZoomId, Set(&ZoomRecord::zoomInPercents, 200));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(Px(g_image, x, y)[k], start[size_t(((4 + y / 2) * 256 + 64 + x / 2) * 4 + k)]) << x << "," << y;
    // 50 % on 256 x 256: a black margin of 64, column x in between from 2x - 128.
    Canvas(256, 256);
    Picture(g_image, 2);
    const auto square = Copy(g_image);
    // Halving gives 128 x 128, centred at 64; inside pixel x = 64 reads source 0, x = 191 reads
    // 254, and everything outside is zero in all four bytes.
    RunKind(kZoomId, Set(&ZoomRecord::zoomInPercents, 50));
    // Only every fifth row is checked, to keep the loop short.
    for (int y = 0; y < 256; y += 5)
        for (int x = 0; x < 256; ++x) {
            const bool inside = x >= 64 && x < 192 && y >= 64 && y < 192;
            const uint8_t* want = square.data() + ((2 * y - 128) * 256 + 2 * x - 128) * 4;
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(Px(g_image, x, y)[k], inside ? want[k] : 0) << x << "," << y;
        }
}

// A fixed-point reading of nearest Zoom: step is the source advance per destination pixel in
// 1/65536 units (100 % gives 65536, 333 % gives 19680), and the origin moves back by the offset
// and by half the size difference. The division is floored, so positions left of or above the
// source land in the zero-filled area.
TEST(Zoom, NearestMatchesItsReading) {
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {31, 17}})
        for (auto [p, xo, yo] : {std::tuple{100, 0, 0}, {333, 5, -4}, {7, -3, 2}, {1600, 40, 40}, {INT_MAX, 0, 0}}) {
            Canvas(w, h);
            Picture(g_image, 3);
            const auto start = Copy(g_image);
            // The structured bindings are re-bound by name so the lambda can capture them.
            Rec r = KindRecord(kZoomId, Edit<ZoomRecord>([p = p, xo = xo, yo = yo](auto& r) {
                                   r.zoomInPercents = p; r.xOffset = xo; r.yOffset = yo;
                               }));
            RunEffect(r.get());
            // The offsets are taken from the record after the run, so they are the clamped ones:
            // 40 becomes 30 on a 31-pixel width and 16 on a 17-pixel height.
            const int64_t cxo = As<ZoomRecord>(r).xOffset, cyo = As<ZoomRecord>(r).yOffset;
            // At INT_MAX the step is 0 and the origin 0, so every destination pixel reads source
            // (0, 0); zw and zh are computed in 64 bits because w * p would overflow 32.
            const int64_t zw = int64_t(w) * p / 100, zh = int64_t(h) * p / 100, step = 6553600 / p;
            const int64_t ox = -(step * cxo) - ((w - zw) * step) / 2, oy = -(step * cyo) - ((h - zh) * step) / 2;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int64_t sx = int64_t(std::floor((ox + x * step) / 65536.0));
                    const int64_t sy = int64_t(std::floor((oy + y * step) / 65536.0));
                    const bool in = sx >= 0 && sx < w && sy >= 0 && sy < h;
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(Px(g_image, x, y)[k], in ? start[size_t((sy * w + sx) * 4 + k)] : 0)
                            << w << "x" << h << " p " << p << " at " << x << "," << y;
                }
        }
}

// The bilinear run is replayed with SampleBlack reading g_layer, and each step is rounded back to
// float so the accumulated error matches the effect's. Here s ≈ 0.588, zw = 39 and zh = 23, so fx0
// = -3s + 8s = 5s ≈ 2.94 and fy0 = 2s + 4.5s = 6.5s ≈ 3.82.
TEST(Zoom, BilinearWalksInSinglePrecision) {
    Canvas(23, 14);
    Picture(g_image, 4);
    const auto start = Copy(g_image);
    RunKind(kZoomId, Edit<ZoomRecord>([](auto& r) {
                r.zoomInPercents = 170; r.xOffset = 3; r.yOffset = -2; r.antialiasing = 1;
            }));
    const auto zoomed = Copy(g_image);
    // The same walk through the cursor sampler.
    FastCopy(g_image, start.data(), start.size());
    FastCopy(g_layer, start.data(), start.size());
    const float s = float(100.0 / 170);
    const int zw = 23 * 170 / 100, zh = 14 * 170 / 100;
    const float fx0 = float(-3 * double(s) - (23 - zw) * double(s) * 0.5);
    // yOffset -2 enters with the opposite sign, as +2 * s.
    const float fy0 = float(2 * double(s) - (14 - zh) * double(s) * 0.5);
    g_sampleCursor = 0;
    float fy = fy0;
    for (int y = 0; y < 14; ++y) {
        float fx = fx0;
        for (int x = 0; x < 23; ++x) {
            SampleBlack(fx, fy);
            fx = float(double(fx) + s);
        }
        fy = float(double(fy) + s);
    }
    EXPECT_TRUE(Same(g_image, zoomed));
    // The cursor must have advanced over exactly the whole image, one call per pixel in row order.
    EXPECT_EQ(g_sampleCursor, g_imageBytes);
}

TEST(Zoom, NonPositiveFactorsChangeNothing) {
    // Zero, a negative value and INT_MIN as the Zoom percent or Rotate scale must leave the
    // picture untouched, even with antialiasing or the reserved word set.
    for (int id : {kZoomId, kRotateId})
        for (int32_t v : {0, -5, INT_MIN}) {
            Canvas(9, 5);
            Picture(g_image, 5);
            const auto start = Copy(g_image);
            RunKind(id, id == kZoomId ? Edit<ZoomRecord>([&](auto& r) { r.zoomInPercents = v; r.antialiasing = 1; })
                                      : Edit<RotateRecord>([&](auto& r) { r.scale = v; r.reserved = 1; }));
            EXPECT_TRUE(Same(g_image, start)) << id << " " << v;
        }
}

TEST(Rotate, RightAnglesAndRoundedFactors) {
    Canvas(16, 16);
    Picture(g_image, 6);
    const auto start = Copy(g_image);
    // At angle 0 and scale 100 both the colour and byte 3 are checked, so the whole pixel must
    // survive.
    RunKind(kRotateId);
    for (int32_t i = 0; i < g_pixelCount; ++i) ASSERT_TRUE(SameRgb(g_image + i * 4, start.data() + i * 4));
    for (int32_t i = 0; i < g_pixelCount; ++i) ASSERT_EQ(g_image[i * 4 + 3], start[size_t(i * 4 + 3)]);
    FastCopy(g_image, start.data(), start.size());
    // At 90 degrees destination (x, y) shows source column y, row 15 - x; for example, (3, 0)
    // shows column 0, row 12.
    RunKind(kRotateId, Set(&RotateRecord::angle, 90));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_TRUE(SameRgb(Px(g_image, x, y), start.data() + ((16 - 1 - x) * 16 + y) * 4)) << x << "," << y;
    // Scale 640: c = 0.15625 rounds to 0.1563, half away from zero. Rotate
    // at 0 degrees scale 640 then samples the layer at (dx x 0.1563 + cx).
    Canvas(64, 4);
    Picture(g_image, 7);
    const auto wide = Copy(g_image);
    RunKind(kRotateId, Set(&RotateRecord::scale, 640));
    const auto rotated = Copy(g_image);
    FastCopy(g_image, wide.data(), wide.size());
    FastCopy(g_layer, wide.data(), wide.size());
    g_sampleCursor = 0;
    // The centre is (31.5, 1.5); the zero term is the sine at 0 degrees, and c scales both axes.
    const double c = float(0.1563), cx = float(63 * 0.5), cy = float(3 * 0.5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x) SampleBlack(float((x - cx) * c - (y - cy) * 0 + cx), float((y - cy) * c + cy));
    EXPECT_TRUE(Same(g_image, rotated));
    // The check only holds if 0.1563 and 0.1562 are distinct floats, so the test tells the two
    // rounding directions apart.
    EXPECT_NE(float(0.1563), float(0.1562));
}

// The bilinear Zoom and Rotate in every vector form against the walk of the
// cursor sampler, over magnifications and shrinks, offsets that push the
// picture off the canvas, odd angles and widths that leave vector tails.
TEST(Resampling, EveryVectorFormMatchesTheSamplerWalk) {
    struct Case {
        int id;
        int32_t a, b, c;  // Zoom: percent, x and y offset; Rotate: angle, scale
    } cases[] = {{kZoomId, 150, 0, 0}, {kZoomId, 37, 5, -3}, {kZoomId, 1600, -20, 11}, {kZoomId, 100, 90, 0},
                 {kRotateId, 30, 100, 0}, {kRotateId, -123, 37, 0}, {kRotateId, 90, 250, 0}, {kRotateId, 721, 9, 0}};
    for (int32_t vectors : {kSse2, kAvx2, kAvx512})
        for (auto [w, h] : {std::pair{83, 21}, {16, 9}, {1, 1}, {200, 3}})
            for (const Case& c : cases) {
                // Three threads and each vector limit run the same case, so every form must give
                // the same bytes as the single scalar walk below.
                ScopedThreads threads(3);
                SetVectorLimit(vectors);
                Canvas(w, h);
                // The picture seed varies with the width and the first parameter, so the cases do
                // not all share one image.
                Picture(g_image, uint32_t(w + c.a));
                const auto start = Copy(g_image);
                if (c.id == kZoomId)
                    RunKind(kZoomId, Edit<ZoomRecord>([&](auto& r) {
                                r.zoomInPercents = c.a; r.xOffset = c.b; r.yOffset = c.c; r.antialiasing = 1;
                            }));
                else RunKind(kRotateId, Edit<RotateRecord>([&](auto& r) { r.angle = c.a; r.scale = c.b; }));
                SetVectorLimit(kAvx512);
                const auto result = Copy(g_image);
                FastCopy(g_image, start.data(), start.size());
                FastCopy(g_layer, start.data(), start.size());
                g_sampleCursor = 0;
                if (c.id == kZoomId) {
                    // The reference clamps offsets to the bounds that ClampsWrittenBack checks;
                    // offset 90 becomes 82 on width 83 and 15 on width 16.
                    const int32_t xo = std::clamp(c.b, 1 - w, w - 1), yo = std::clamp(c.c, 1 - h, h - 1);
                    const float s = float(100.0 / c.a);
                    const int64_t zw = int64_t(w) * c.a / 100, zh = int64_t(h) * c.a / 100;
                    float fy = float(-yo * double(s) - double(h - zh) * s * 0.5);
                    for (int y = 0; y < h; ++y, fy = float(double(fy) + s)) {
                        float fx = float(-xo * double(s) - double(w - zw) * s * 0.5);
                        for (int x = 0; x < w; ++x, fx = float(double(fx) + s)) SampleBlack(fx, fy);
                    }
                } else {
                    // The angle is negated and converted to radians, and k = 100 / scale. At 90
                    // degrees and scale 250, sin gives -0.4 and cos rounds to 0 at four decimals.
                    const double a = -c.a * 0.017453292519943295, k = 100.0 / c.b;
                    // Rounds to four decimals, half away from zero, then back to float, as in the
                    // scale-640 case above.
                    auto four = [](float v) { return float(std::round(double(v) * 10000) / 10000); };
                    const double sn = four(float(std::sin(a) * k)), cs = four(float(std::cos(a) * k));
                    const double cx = float((w - 1) * 0.5), cy = float((h - 1) * 0.5);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            SampleBlack(float((x - cx) * cs - (y - cy) * sn + cx), float((y - cy) * cs + (x - cx) * sn + cy));
                }
                ASSERT_TRUE(Same(g_image, result)) << "kind " << c.id << " " << c.a << " form " << vectors << " " << w
                                                   << "x" << h;
            }
}

// Seamless by the letter, limited to the rows and columns that exist.
void SeamlessReference(std::vector<uint8_t>& img, int d) {
    // For each band row r, row h - 1 - r is blended toward row r; then, for each band column r,
    // column r is blended toward column w - 1 - r. The rows go first, so the corners are blended
    // twice. Weights start at 0 and grow by 255 / d in float (d = 4 gives 0, 63, 127, 191), and
    // weight 0 copies the colour outright. Byte 3 is never touched.
    const int w = g_canvasWidth, h = g_canvasHeight;
    const float inv = float(255.0 / d);
    auto mix = [](uint8_t* b, const uint8_t* a, int weight) {
        // The division truncates toward zero, so negative differences round up in value.
        for (int k = 0; k < 3; ++k) b[k] = uint8_t(a[k] + ((b[k] - a[k]) * weight) / 256);
    };
    float t = 0;
    for (int r = 0; r < d; ++r, t = float(t + double(inv)))
        if (r < h)
            for (int x = 0; x < w; ++x) mix(&img[size_t(((h - 1 - r) * w + x) * 4)], &img[size_t((r * w + x) * 4)], int(t));
    t = 0;
    for (int r = 0; r < d; ++r, t = float(t + double(inv)))
        if (r < w)
            for (int y = 0; y < h; ++y) mix(&img[size_t((y * w + r) * 4)], &img[size_t((y * w + w - 1 - r) * 4)], int(t));
}

TEST(Seamless, EdgesTileAndTinyCanvases) {
    // Distribution 1: row H - 1 becomes row 0, then column 0 column W - 1.
    Canvas(10, 6);
    Picture(g_image, 8);
    auto want = Copy(g_image);
    // Row 5 takes row 0's colour, then column 0 takes column 9's colour, including the corner row
    // just rewritten.
    for (int x = 0; x < 10; ++x) std::copy_n(&want[size_t(x * 4)], 3, &want[size_t((5 * 10 + x) * 4)]);
    for (int y = 0; y < 6; ++y) std::copy_n(&want[size_t((y * 10 + 9) * 4)], 3, &want[size_t(y * 10 * 4)]);
    RunKind(kSeamlessId);
    EXPECT_TRUE(Same(g_image, want));
    // Bands wider than a side, and tiny canvases.
    for (auto [w, h, d] : {std::tuple{64, 16, 31}, {16, 64, 31}, {1, 1, 5}, {1, 9, 3}, {9, 1, 3}, {37, 29, 11}}) {
        Canvas(w, h);
        Picture(g_image, uint32_t(d));
        want = Copy(g_image);
        Rec r = KindRecord(kSeamlessId, Set(&SeamlessRecord::distribution, d));
        RunEffect(r.get());
        const int stored = As<SeamlessRecord>(r).distribution;
        // At most max(w, h) / 2 - 1 taken as unsigned: a bound of -1 (a
        // one-pixel canvas) keeps any value, and the bands then run only
        // over the rows and columns that exist.
        const int bound = std::max(w, h) / 2 - 1;
        EXPECT_EQ(stored, bound < 0 ? d : std::min(d, bound));
        if (stored > 0) SeamlessReference(want, stored);
        EXPECT_TRUE(Same(g_image, want)) << w << "x" << h << " d " << d;
    }
}

TEST(Seamless, ScaledToTheStyleCanvas) {
    // A 64 x 32 image of a 256 x 128 style: d = trunc((32/2 - 1) / ((128/2 - 1) / 20)).
    Canvas(64, 32);
    // A style canvas of 256 x 128 makes Seamless scale d to the image: 15 / (63 / 20) = 4.76, used
    // as 4.
    g_styleWidth = 256;
    g_styleHeight = 128;
    Picture(g_image, 9);
    auto want = Copy(g_image);
    Rec r = KindRecord(kSeamlessId, Set(&SeamlessRecord::distribution, 20));
    RunEffect(r.get());
    // The style globals are shared state and are reset so later tests run unscaled.
    g_styleWidth = g_styleHeight = 0;
    EXPECT_EQ(As<SeamlessRecord>(r).distribution, 20);  // not written back
    SeamlessReference(want, int((32 / 2 - 1) / ((128 / 2 - 1) / 20.0)));
    EXPECT_TRUE(Same(g_image, want));
}

TEST(Border, RingAndColour) {
    Canvas(12, 8);
    Picture(g_image, 10);
    const auto start = Copy(g_image);
    // A one-pixel ring is checked: its colour bytes become 0, and byte 3 and the inner pixels keep
    // their values.
    RunKind(kBorderId);  // white, Subtract: the outer ring turns black
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool ring = x == 0 || y == 0 || x == 11 || y == 7;
            const uint8_t* was = start.data() + (y * 12 + x) * 4;
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(Px(g_image, x, y)[k], ring && k < 3 ? 0 : was[k]) << x << "," << y << " byte " << k;
        }
    // The colour is a COLORREF: red low. Normal blending at full opacity copies it.
    Canvas(6, 6);
    RunKind(kBorderId, Edit<BorderRecord>([](auto& r) { r.size = 2; r.color = 0x123456; r.composite.blendCode = 12; }));
    const uint8_t* p = Px(g_image, 1, 3);
    // 0x123456 with red in the low byte puts 0x12 in byte 0 and red 0x56 in byte 2, so pixels are
    // stored blue first.
    EXPECT_EQ(p[0], 0x12);
    EXPECT_EQ(p[1], 0x34);
    EXPECT_EQ(p[2], 0x56);
    // (1, 3) lies in the two-pixel frame; (2, 2) lies just inside it.
    EXPECT_EQ(Px(g_image, 2, 2)[0], 0);
    // Size 300 on 256 x 128 fills the image.
    Canvas(256, 128);
    RunKind(kBorderId, Edit<BorderRecord>([](auto& r) {
                r.size = 300; r.color = 0x0000FF; r.composite.blendCode = 12;
            }));
    // Red 0x0000FF lands in byte 2, which must be 255 everywhere once the frame covers the whole
    // image.
    for (int32_t i = 0; i < g_pixelCount; ++i) ASSERT_EQ(g_image[i * 4 + 2], 255) << i;
}

TEST(Tilt, ShearsWrappedOrBlack) {
    // xOffset = H with wrapping: row y shifted right by exactly y pixels.
    Canvas(20, 10);
    // g_seamless switches Tilt to wrapping.
    g_seamless = 1;
    Picture(g_image, 11);
    const auto start = Copy(g_image);
    // xOffset equal to the height gives a shift of 10 / 10 = 1 pixel per row. The double modulo
    // keeps the source column non-negative: x = 2, y = 5 reads column 17.
    RunKind(kTiltId, Set(&TiltRecord::xOffset, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_TRUE(SameRgb(Px(g_image, x, y), start.data() + (y * 20 + ((x - y) % 20 + 20) % 20) * 4)) << x << "," << y;
    for (int32_t i = 0; i < g_pixelCount; ++i) ASSERT_EQ(g_image[i * 4 + 3], start[size_t(i * 4 + 3)]);
    // Both 0: unchanged. Without wrapping byte 3 is cleared, the uncovered part black.
    FastCopy(g_image, start.data(), start.size());
    RunKind(kTiltId);
    EXPECT_TRUE(Same(g_image, start));
    g_seamless = 0;
    RunKind(kTiltId, Edit<TiltRecord>([](auto& r) { r.xOffset = 10; r.yOffset = -7; }));
    // Without wrapping, byte 3 is cleared everywhere; row 9 moves furthest right, so its first
    // pixel is the one checked for black.
    for (int32_t i = 0; i < g_pixelCount; ++i) ASSERT_EQ(g_image[i * 4 + 3], 0);
    EXPECT_EQ(Px(g_image, 0, 9)[0], 0);
}

TEST(Tilt, MatchesTheCursorWalk) {
    for (uint8_t seamless : {0, 1}) {
        Canvas(19, 13);
        g_seamless = seamless;
        Picture(g_image, 12);
        const auto start = Copy(g_image);
        RunKind(kTiltId, Edit<TiltRecord>([](auto& r) { r.xOffset = -25; r.yOffset = 9; }));
        const auto tilted = Copy(g_image);
        FastCopy(g_image, start.data(), start.size());
        FastCopy(g_layer, start.data(), start.size());
        // Replays Tilt as two passes, rows then columns, with the shift accumulated in float by k
        // per line. The cursor is set for each pixel because the column pass leaves memory order.
        // Each pass copies its output into g_layer so the next pass reads it, and without wrapping
        // the image is zeroed first so uncovered pixels stay 0.
        auto pass = [&](bool rows, float k) {
            if (!seamless) FillBytes(g_image, 0, size_t(g_imageBytes));
            float acc = 0;
            for (int a = 0; a < (rows ? 13 : 19); ++a) {
                for (int b = 0; b < (rows ? 19 : 13); ++b) {
                    const int x = rows ? b : a, y = rows ? a : b;
                    g_sampleCursor = y * g_imageStride + 4 * x;
                    const float u = rows ? float(x - double(acc)) : float(x);
                    const float v = rows ? float(y) : float(y - double(acc));
                    if (seamless) SampleWrapHere(u, v);
                    else SampleBlack(u, v);
                }
                acc = float(double(acc) + k);
            }
            FastCopy(g_layer, g_image, size_t(g_imageBytes));
        };
        // k = -25 / 13 ≈ -1.923, so row 12 moves about 23 pixels, more than the width of 19.
        pass(true, float(-25.0 / 13));
        pass(false, float(9.0 / 19));
        EXPECT_TRUE(Same(g_image, tilted)) << int(seamless);
    }
}

TEST(SpecialFx, PinnedPictures) {
    // Each entry gives a kind, the record edits and two pinned values, one per wrapping setting;
    // the equal pairs show Zoom, Rotate and Seamless give the same picture either way.
    ExpectPinnedPictures({
        {kZoomId,
         Edit<ZoomRecord>([](auto& r) { r.zoomInPercents = 230; r.xOffset = 7; r.yOffset = -3; }),
         {1515290485, 1515290485}},
        {kZoomId,
         Edit<ZoomRecord>([](auto& r) { r.zoomInPercents = 61; r.xOffset = -5; r.yOffset = 2; r.antialiasing = 1; }),
         {512217630, 512217630}},
        {kRotateId, Edit<RotateRecord>([](auto& r) { r.angle = 33; r.scale = 120; }), {140205590, 140205590}},
        {kRotateId, Edit<RotateRecord>([](auto& r) { r.angle = -200; r.scale = 45; }), {3460313740, 3460313740}},
        {kSeamlessId, Set(&SeamlessRecord::distribution, 9), {1501716796, 1501716796}},
        {kBorderId,
         Edit<BorderRecord>([](auto& r) {
             r.size = 4; r.color = 0x80FF20; r.composite.transparency = 180; r.composite.xOffset = 3;
             r.composite.yOffset = -2; r.composite.blendCode = 3;
         }),
         {2873613047, 1347234515}},
        {kTiltId, Edit<TiltRecord>([](auto& r) { r.xOffset = 17; r.yOffset = -11; }), {406631491, 1666287780}},
    });
}

TEST(SpecialFx, ProgressAndHostileWordsOnTinyCanvases) {
    for (const KindDesc& kind : SpecialKinds())
        for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {13, 7}})
            for (int32_t v : {0, 1, INT_MAX, INT_MIN, -7}) {
                ScopedHost scoped;
                Canvas(w, h);
                Picture(g_image, 3);
                Rec r = KindRecord(kind.effectId);
                // Every word after the three header words gets the same value, extremes included,
                // and the run only has to return.
                for (int i = 3; i < r->size / 4; ++i) (*r)[i] = v;
                RunEffect(r.get());
                Rec d = KindRecord(kind.effectId);
                // A fresh default record then runs with progress reset, so the count comes from
                // this run alone.
                g_progressPos = 0;
                RunEffect(d.get());
                // Seamless of distribution 1 does nothing on a canvas whose
                // larger side is 2 or 3 (the clamp makes it 0); Border's frame on
                // a one-pixel side is 0 wide.
                const bool nothing = (kind.effectId == kSeamlessId && std::max(w, h) / 2 - 1 == 0) ||
                                     (kind.effectId == kBorderId && std::min(w, h) < 2);
                // Tilt's defaults are both 0, so it is left out of the progress check.
                const bool bothZero = kind.effectId == kTiltId;
                if (!nothing && !bothZero) {
                    // A run that does work is expected to bring progress to 32.
                    EXPECT_NEAR(g_progressPos, 32.0f, 0.01f) << kind.effectId << " " << w << "x" << h;
                }
            }
}

}  // namespace
