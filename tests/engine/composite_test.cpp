/*
 * Tests layer compositing: the blend lookup tables, CompositeLayer per blend code, offset wrapping
 * and clipping, compositing into the selected buffer, BlitScaledLayer's 16.16 fixed-point stamps,
 * the HSV conversion globals and MoveImageToLayer. Results are checked against per-channel
 * formulas and against pixel-by-pixel references built on BlendPixel. Every pass reads shared
 * globals (g_blendCode, g_opacity, g_offsetX/Y, g_seamless, g_selectedBuffer and the planes made
 * by MakeStore), so each test sets them before calling. The engine runs under each count in
 * kThreadCounts through ScopedThreads and must match the single-pass reference byte for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "brush.h"
#include "catalogue.h"
#include "engine_test_util.h"

namespace {

// The blend formulas written out plainly, per channel; S = scaled source,
// s = unscaled source, D = destination, op = opacity.
int Reference(int code, int s, int D, int op) {
    // Every code except 12 scales the source by opacity first. Code 12 uses the unscaled byte and
    // turns opacity into a lerp weight.
    const int S = (s * op) / 255;
    switch (code) {
        case 0: return std::min(D + S, 255);
        case 1: return (D + S) / 2;
        // The screen formula divides by 256, not 255: S = 255 and D = 0 give 255 - 0 = 255, but S
        // = D = 128 give 255 - (127 * 127) / 256 = 192.
        case 2: return 255 - ((255 - D) * (255 - S)) / 256;
        case 3: {
            const int screen = 255 - ((255 - D) * (255 - S)) / 256;
            // Screen weighted by D plus a multiply weighted by 255 - D, each divided by 256.
            return (screen * D + ((S * D) / 256) * (255 - D)) / 256;
        }
        case 4: return std::max(D - S, 0);
        case 5: return std::abs(S - D);
        case 6: return std::min((S * D) / 256, 255);
        case 7: return S > D ? S : D;
        case 8: return S <= D ? S : D;
        case 9: return g_shadeTable[S][D];
        // Moves s toward D by (255 - op) / 256 of the gap, dividing toward zero. For s = 255, D =
        // 0, op = 0 this gives 255 + (-65025 / 256) = 255 - 254 = 1.
        case 12: return (s + ((D - s) * (255 - op)) / 256) & 255;
        case 13: return D & S;
        case 14: return D ^ S;
        case 15: return D | S;
        // Codes 10, 11, 16 and 17 have no per-channel form here, so the grid test leaves them out.
        default: return -1;
    }
}

// Derives three different bytes from one value so each channel meets another part of the range. v
// = 200 gives 200, 21 ((200 + 77) % 256) and 55.
void Channels(int v, uint8_t* p) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>((v + 77) % 256);
    p[2] = static_cast<uint8_t>(255 - v);
}

// 51 steps of 5 reach 255 exactly, so 52 grid points cover both ends.
constexpr int kGrid = 52;  // values 0, 5, ..., 255

}  // namespace

TEST(BlendTables, KnownValues) {
    MakeStore(4, 4);
    // The three weights at 255 add up to 254, not 255.
    EXPECT_EQ(g_weightRed[255], 62);
    EXPECT_EQ(g_weightGreen[255], 161);
    EXPECT_EQ(g_weightBlue[255], 31);
    EXPECT_EQ(g_weightRed[255] + g_weightGreen[255] + g_weightBlue[255], 254);
    EXPECT_EQ(g_falloffTable[128][128], 255);
    EXPECT_LT(g_falloffTable[0][0], 10);
    // The falloff peaks at the centre 128 and mirrors around it: 100 and 156 both lie 28 away.
    EXPECT_EQ(g_falloffTable[128][100], g_falloffTable[128][156]);  // symmetric
    // Row 128 of the shade table is the identity.
    for (int d = 0; d < 256; ++d) EXPECT_EQ(g_shadeTable[128][d], d);
    EXPECT_EQ(g_shadeTable[129][255], 254);  // the single-precision 1/127
    EXPECT_EQ(g_shadeTable[0][200], 0);
    // Row 64 halves the destination: 100 gives 50.
    EXPECT_EQ(g_shadeTable[64][100], 50);
    // Lerp: byte + entry[k][target - byte] moves toward the target.
    EXPECT_EQ(g_lerpZero[255 * 512 + 100], 100);
    EXPECT_EQ(static_cast<int8_t>(g_lerpZero[128 * 512 - 100]), -50);  // (128 * -100) / 255 = -50
    // The second index is biased by 255, so 255 + 200 means a difference of +200. Weight 0 moves
    // nothing.
    EXPECT_EQ(g_lerpTable[0][255 + 200], 0);
    // Entries are row times column over 256, limited to 255. 523 * 255 / 256 is about 520 and is
    // limited to 255, 256 * 77 / 256 = 77, and 100 * 200 / 256 = 78.125 truncates to 78.
    EXPECT_EQ(g_productTable[523][255], 255);
    EXPECT_EQ(g_productTable[256][77], 77);
    EXPECT_EQ(g_productTable[100][200], 78);
}

// The source varies along columns and the destination along rows, so each pixel pairs a distinct
// (s, D) on the grid. Byte 3 is preset to 0xA5 to prove it survives every mode.
TEST(Composite, EveryChannelModeOnAGrid) {
    MakeStore(kGrid, kGrid, 1);
    // With zero offsets and no wrap, layer pixel (x, y) meets image pixel (x, y).
    g_offsetX = g_offsetY = 0;
    g_seamless = 0;
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15}) {
        for (int op : {0, 1, 77, 128, 200, 254, 255}) {
            for (int y = 0; y < kGrid; ++y)
                for (int x = 0; x < kGrid; ++x) {
                    // The grid is refilled every round because CompositeLayer overwrote the image
                    // in the round before.
                    Channels(x * 5, PixelAt(g_layer, x, y));
                    Channels(y * 5, PixelAt(g_image, x, y));
                    PixelAt(g_image, x, y)[3] = 0xA5;
                }
            g_blendCode = code;
            g_opacity = op;
            CompositeLayer(g_layer);
            for (int y = 0; y < kGrid; ++y)
                for (int x = 0; x < kGrid; ++x) {
                    uint8_t s[3], d[3];
                    Channels(x * 5, s);
                    Channels(y * 5, d);
                    const uint8_t* out = PixelAt(g_image, x, y);
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(out[c], Reference(code, s[c], d[c], op))
                            << "mode " << code << " opacity " << op << " s " << int(s[c]) << " D " << int(d[c]);
                    ASSERT_EQ(out[3], 0xA5);
                }
        }
    }
}

// Codes 16 and 17 decide per pixel from all three destination bytes together rather than per
// channel.
TEST(Composite, PixelModes) {
    MakeStore(2, 1, 1);
    g_offsetX = g_offsetY = 0;
    g_opacity = 255;
    const uint8_t src[4] = {10, 20, 30, 0};
    struct Case {
        int code;
        uint8_t dst[3];
        uint8_t want[3];
    } cases[] = {
        {16, {0, 0, 0}, {0, 0, 0}},     // Over Color: black destination stays black
        {16, {0, 1, 0}, {10, 20, 30}},  // any non-zero byte takes the source
        {17, {0, 0, 0}, {10, 20, 30}},  // Skip Color writes only on black
        {17, {0, 0, 5}, {0, 0, 5}},
    };
    for (const Case& c : cases) {
        std::memcpy(g_layer, src, 4);
        // Only the three colour bytes of the destination are set, because only those are compared.
        std::memcpy(g_image, c.dst, 3);
        g_blendCode = c.code;
        CompositeLayer(g_layer);
        EXPECT_EQ(std::memcmp(g_image, c.want, 3), 0) << "mode " << c.code;
    }
}

TEST(Composite, ValueAndColorCombineHsvOfBothSides) {
    MakeStore(1, 1, 1);
    g_offsetX = g_offsetY = 0;
    g_opacity = 255;
    // Value: hue and saturation of the destination, value of the source.
    const uint8_t src[4] = {40, 80, 120, 0};   // value 120
    const uint8_t dst[4] = {0, 0, 200, 0};     // pure, hue 240 in the c0-red convention
    std::memcpy(g_layer, src, 4);
    std::memcpy(g_image, dst, 4);
    g_blendCode = kBlendValue;
    CompositeLayer(g_layer);
    EXPECT_EQ(g_image[0], 0);
    EXPECT_EQ(g_image[1], 0);
    // The source's value is its largest byte, 120. With the pure blue hue and full saturation of
    // the destination this gives (0, 0, 120).
    EXPECT_EQ(g_image[2], 120);
    // Color: hue and saturation of the source, value of the destination.
    std::memcpy(g_layer, dst, 4);
    std::memcpy(g_image, src, 4);
    g_blendCode = kBlendColor;
    CompositeLayer(g_layer);
    // The roles are swapped, so the same hue, saturation and value produce the same pixel.
    EXPECT_EQ(g_image[0], 0);
    EXPECT_EQ(g_image[1], 0);
    EXPECT_EQ(g_image[2], 120);
    // A grey destination under Value keeps grey at the source's value.
    const uint8_t grey[4] = {50, 50, 50, 0};
    std::memcpy(g_layer, src, 4);
    std::memcpy(g_image, grey, 4);
    g_blendCode = kBlendValue;
    CompositeLayer(g_layer);
    // Grey has saturation 0, so every channel becomes the value 120.
    EXPECT_EQ(g_image[0], 120);
    EXPECT_EQ(g_image[1], 120);
    EXPECT_EQ(g_image[2], 120);
}

TEST(Composite, NormalAndOpacityEdges) {
    MakeStore(1, 1, 1);
    g_offsetX = g_offsetY = 0;
    const uint8_t src[4] = {0, 255, 100, 0};
    const uint8_t dst[4] = {200, 0, 100, 9};
    auto run = [&](int code, int op) {
        std::memcpy(g_layer, src, 4);
        std::memcpy(g_image, dst, 4);
        g_blendCode = code;
        g_opacity = op;
        CompositeLayer(g_layer);
    };
    run(kBlendNormal, 255);
    EXPECT_EQ(std::memcmp(g_image, src, 3), 0);  // copies the layer's colour
    EXPECT_EQ(g_image[3], 9);                    // byte 3 is never written
    run(kBlendNormal, 0);
    EXPECT_EQ(g_image[0], 199);  // 0 + (200 * 255) / 256
    EXPECT_EQ(g_image[1], 1);    // 255 + (-255 * 255) / 256 truncates toward zero
    run(kBlendAdd, 0);
    // Opacity 0 scales the source to 0, so Add leaves all four destination bytes as they were.
    EXPECT_EQ(std::memcmp(g_image, dst, 4), 0);
    // An opacity outside 0..255 is limited for the run and not written back.
    run(kBlendShade, 300);
    EXPECT_EQ(g_opacity, 300);
    // Entry 255 of the opacity table shows the limited opacity: 255 for 300 and 0 for -40.
    EXPECT_EQ(g_opacityTable[255], 255);
    run(kBlendShade, -40);
    EXPECT_EQ(g_opacityTable[255], 0);
    // Codes outside 0..17 leave the pixel alone.
    run(18, 255);
    EXPECT_EQ(std::memcmp(g_image, dst, 4), 0);
    run(-1, 255);
    EXPECT_EQ(std::memcmp(g_image, dst, 4), 0);
}

// Each layer pixel holds its own column in byte 0 and its row in byte 1, so the output shows which
// source pixel landed where.
TEST(Composite, OffsetsWrapOrClip) {
    const int w = 30, h = 4;
    MakeStore(w, h, 1);
    g_blendCode = kBlendNormal;
    g_opacity = 255;
    auto fill = [&] {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* l = PixelAt(g_layer, x, y);
                l[0] = static_cast<uint8_t>(x);
                l[1] = static_cast<uint8_t>(y);
                l[2] = 1;
                uint8_t* i = PixelAt(g_image, x, y);
                i[0] = i[1] = i[2] = 200;
            }
    };
    for (int seamless : {0, 1}) {
        fill();
        g_seamless = static_cast<uint8_t>(seamless);
        g_offsetX = 10;
        g_offsetY = -1;
        CompositeLayer(g_layer);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = PixelAt(g_image, x, y);
                const int sx = x + 10, sy = y - 1;
                // Offset (10, -1) makes columns 20 and up read past the right edge and row 0 read
                // row -1. Without wrapping those keep 200. With wrapping, column 25 reads source
                // column (35 + 30) % 30 = 5.
                if (!seamless && (sx >= w || sy < 0)) {
                    ASSERT_EQ(p[0], 200) << x << "," << y;
                } else {
                    ASSERT_EQ(p[0], (sx + w) % w);
                    ASSERT_EQ(p[1], (sy + h) % h);
                }
            }
    }
}

// With no source, CompositeLayer reads the image and blends into g_selectedBuffer. Normal at 255
// copies the image's colours into buffer 1 and must leave the image's hash unchanged.
TEST(Composite, AddToABufferWhenNoSourceIsGiven) {
    MakeStore(3, 3, 2);
    FillPattern(g_image, 1);
    FillPattern(g_buffers[1], 2);
    const uint64_t image = PlaneHash(g_image);
    g_selectedBuffer = g_buffers[1];
    g_blendCode = kBlendNormal;
    g_opacity = 255;
    g_offsetX = g_offsetY = 0;
    CompositeLayer(nullptr);
    EXPECT_EQ(PlaneHash(g_image), image);
    // Only bytes 0 to 2 of each pixel are compared, since byte 3 is never written.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(std::memcmp(g_buffers[1] + i * 4, g_image + i * 4, 3), 0);
}

// A stamp one pixel wide or high draws nothing, so the zeroed image stays zero after both calls.
TEST(Composite, BlitScaledLayer) {
    const int w = 10, h = 6;
    MakeStore(w, h, 1);
    g_blendCode = kBlendNormal;
    g_opacity = 255;
    g_offsetX = g_offsetY = 0;
    FillPattern(g_buffers[0], 7);
    FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes));
    BlitScaledLayer(0, 0, w, h, 1, 5, g_buffers[0], g_image);  // dstW = 1: nothing
    BlitScaledLayer(0, 0, w, h, 5, 1, g_buffers[0], g_image);
    for (int i = 0; i < g_imageBytes; ++i) ASSERT_EQ(g_image[i], 0);
    // A 4 x 3 stamp at (8, 4) with offset (1, 0) starts at column 9 and wraps.
    g_offsetX = 1;
    BlitScaledLayer(8, 4, w, h, 4, 3, g_buffers[0], g_image);
    // 10 * 65536 / 4 = 163840 is a step of 2.5 columns, so the stamp columns sample source columns
    // 0, 2, 5 and 7. Rows step by exactly 2: rows 0, 2 and 4.
    const int64_t stepX = (int64_t(w) * 65536) / 4, stepY = (int64_t(h) * 65536) / 3;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const int dx = (9 + c) % w, dy = (4 + r) % h;
            const int sx = static_cast<int>((c * stepX) >> 16), sy = static_cast<int>((r * stepY) >> 16);
            EXPECT_EQ(std::memcmp(PixelAt(g_image, dx, dy), PixelAt(g_buffers[0], sx, sy), 3), 0)
                << r << "," << c;
        }
    EXPECT_EQ(PixelAt(g_image, 9, 4)[0], PixelAt(g_buffers[0], 0, 0)[0]);
    // Stamp column 1 lands at (9 + 1) % 10 = 0 and samples source column 163840 >> 16 = 2.
    EXPECT_EQ(PixelAt(g_image, 0, 4)[1], PixelAt(g_buffers[0], 2, 0)[1]);  // continued at column 0
}

// Hue is in degrees with c0 as red; a grey has hue -1 and saturation 0. Value is the largest
// component on 0..255, and saturation is (max - min) / max: (200, 100, 100) gives 100 / 200 = 0.5.
// HsvToRgb must give back the starting components exactly.
TEST(Hsv, Conversions) {
    const struct {
        int c0, c1, c2;
        float hue, sat, value;
    } cases[] = {
        {255, 0, 0, 0, 1, 255}, {0, 255, 0, 120, 1, 255}, {0, 0, 255, 240, 1, 255},
        {255, 0, 255, 300, 1, 255}, {100, 100, 100, -1, 0, 100}, {0, 0, 0, -1, 0, 0},
        {200, 100, 100, 0, 0.5f, 200},
    };
    for (const auto& c : cases) {
        g_hsvComponents[0] = c.c0;
        g_hsvComponents[1] = c.c1;
        g_hsvComponents[2] = c.c2;
        RgbToHsv();
        EXPECT_FLOAT_EQ(g_hsvHue, c.hue);
        EXPECT_FLOAT_EQ(g_hsvSaturation, c.sat);
        EXPECT_FLOAT_EQ(g_hsvValue, c.value);
        HsvToRgb();
        EXPECT_EQ(g_hsvComponents[0], c.c0);
        EXPECT_EQ(g_hsvComponents[1], c.c1);
        EXPECT_EQ(g_hsvComponents[2], c.c2);
    }
}

TEST(Hsv, HueOfThreeSixtyOrMoreLeavesTheComponents) {
    g_hsvComponents[0] = 11;
    g_hsvComponents[1] = 22;
    g_hsvComponents[2] = 33;
    // A hue of 360 or more leaves the components as they were.
    g_hsvHue = 400;
    g_hsvSaturation = 2;  // limited to 1
    g_hsvValue = 100;
    HsvToRgb();
    EXPECT_EQ(g_hsvComponents[0], 11);
    EXPECT_EQ(g_hsvComponents[1], 22);
    EXPECT_EQ(g_hsvComponents[2], 33);
    EXPECT_FLOAT_EQ(g_hsvSaturation, 1);
    EXPECT_FLOAT_EQ(g_hsvHue, 400.0f / 60.0f);  // the global keeps the quotient
    // Components above 255 are limited.
    g_hsvHue = 0;
    g_hsvSaturation = 0;
    g_hsvValue = 300;
    HsvToRgb();
    // Saturation 0 sets every component to the value, and 300 is limited to 255.
    EXPECT_EQ(g_hsvComponents[0], 255);
}

namespace {

// The plain pass, pixel after pixel through BlendPixel: rows from 0,
// columns from 0, each destination pixel blended with its shifted source.
void ReferenceComposite(const uint8_t* src, uint8_t* dst) {
    // BlendPixel gets no opacity argument, so the table built here from g_opacity must exist
    // before the first pixel.
    BuildOpacityTable();
    const int w = g_canvasWidth, h = g_canvasHeight;
    for (int y = 0; y < h; ++y) {
        int sy = y + g_offsetY;
        // A row outside the canvas is skipped without wrapping, and wrapped once with it. A single
        // + h is enough only for offsets within one canvas size, which every caller here keeps.
        if (sy < 0 || sy >= h) {
            if (!g_seamless) continue;
            sy = (sy + h) % h;
        }
        for (int x = 0; x < w; ++x) {
            int sx = x + g_offsetX;
            if (sx < 0 || sx >= w) {
                if (!g_seamless) continue;
                sx = (sx + w) % w;
            }
            BlendPixel(PixelAt(src, sx, sy), PixelAt(dst, x, y));
        }
    }
}

void ReferenceBlit(int x, int y, int srcW, int srcH, int dstW, int dstH, const uint8_t* src, uint8_t* dst) {
    // Matches the engine's rule that a stamp one pixel wide or high draws nothing.
    if (dstW <= 1 || dstH <= 1) return;
    const int w = g_canvasWidth, h = g_canvasHeight;
    int x0 = x + g_offsetX, y0 = y + g_offsetY;
    while (x0 < 0) x0 += w;
    while (y0 < 0) y0 += h;
    while (x0 >= w) x0 -= w;
    while (y0 >= h) y0 -= h;
    BuildOpacityTable();
    // 16.16 fixed-point steps: fx >> 16 is the source column for stamp column c.
    const int64_t stepX = (int64_t(srcW) * 65536) / dstW, stepY = (int64_t(srcH) * 65536) / dstH;
    int64_t fy = 0;
    for (int r = 0, dy = y0; r < dstH; ++r, fy += stepY) {
        int64_t fx = 0;
        for (int c = 0, dx = x0; c < dstW; ++c, fx += stepX) {
            // The source is read row-major, srcW pixels of four bytes per row, without wrapping.
            // The destination wraps at each edge, so a stamp larger than the canvas overdraws
            // itself in row and column order.
            BlendPixel(src + ((fx >> 16) + (fy >> 16) * srcW) * 4, PixelAt(dst, dx, dy));
            if (++dx == w) dx = 0;
        }
        if (++dy == h) dy = 0;
    }
}

struct HsvGlobals {
    int32_t c[3];
    float hue, sat, value;
    // The defaulted comparison checks every field, with the floats compared exactly.
    bool operator==(const HsvGlobals&) const = default;
};
// Reads the conversion globals and scrambles them, so that the next pass
// must set them again.
HsvGlobals TakeHsvGlobals() {
    const HsvGlobals g{{g_hsvComponents[0], g_hsvComponents[1], g_hsvComponents[2]}, g_hsvHue, g_hsvSaturation, g_hsvValue};
    g_hsvComponents[0] = g_hsvComponents[1] = g_hsvComponents[2] = -7;
    g_hsvHue = g_hsvSaturation = g_hsvValue = -7;
    return g;
}

}  // namespace

// Every source byte against every destination byte, for every mode: the
// row kernels give what the pixel-by-pixel blend gives.
TEST(Composite, EveryModeOnEveryBytePair) {
    MakeStore(256, 256, 1);
    g_offsetX = g_offsetY = 0;
    g_seamless = 0;
    // The destination is kept apart so every round starts from the same bytes.
    std::vector<uint8_t> image(static_cast<size_t>(g_imageBytes));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* l = PixelAt(g_layer, x, y);
            l[0] = l[1] = static_cast<uint8_t>(x), l[2] = static_cast<uint8_t>(255 - x), l[3] = 3;
            uint8_t* d = &image[size_t(y * 256 + x) * 4];
            d[0] = static_cast<uint8_t>(y), d[1] = static_cast<uint8_t>(x ^ y), d[2] = static_cast<uint8_t>(y), d[3] = 0x5A;
        }
    std::vector<uint8_t> want(image.size());
    for (int code = 0; code < kBlendModeCount; ++code)
        for (int op : {0, 1, 128, 200, 254, 255}) {
            g_blendCode = code;
            g_opacity = op;
            want = image;
            ReferenceComposite(g_layer, want.data());
            std::memcpy(g_image, image.data(), image.size());
            CompositeLayer(g_layer);
            ASSERT_EQ(std::memcmp(g_image, want.data(), want.size()), 0) << "mode " << code << " opacity " << op;
        }
}

// Offsets, wrapping and clipping, widths that are no multiple of four pixels,
// adding to a buffer, and every thread count: the same pass as pixel by pixel.
// Value and Color also leave the last pixel's conversion in the globals.
TEST(Composite, EveryModeAndOffsetOverThreads) {
    for (auto [w, h] : {std::pair{13, 7}, std::pair{1, 3}, std::pair{70, 41}}) {
        MakeStore(w, h, 2);
        std::vector<uint8_t> image(static_cast<size_t>(g_imageBytes)), want(image.size());
        FillPattern(image.data(), 5);
        // Every third pixel is made black (12 bytes = 3 pixels), so codes 16 and 17, which test
        // for black, meet both cases.
        for (int32_t i = 0; i < g_imageBytes; i += 12) image[size_t(i)] = image[size_t(i) + 1] = image[size_t(i) + 2] = 0;
        FillPattern(g_layer, 6);
        // The last two offsets are the largest within one canvas size in each direction.
        const int offsets[][2] = {{0, 0}, {3, -2}, {-5, 1}, {w - 1, 1 - h}, {1 - w, h - 1}};
        // The loop runs one code below 0 and one past the last mode, so out-of-range codes are
        // covered too.
        for (int code = -1; code <= kBlendModeCount; ++code)
            for (int seamless : {0, 1})
                for (auto [ox, oy] : offsets)
                    for (int32_t threads : kThreadCounts) {
                        SCOPED_TRACE(testing::Message() << w << "x" << h << " mode " << code << " wrap " << seamless
                                                        << " offset " << ox << "," << oy << " threads " << threads);
                        g_blendCode = code;
                        g_opacity = 77 + code * 10;
                        g_seamless = static_cast<uint8_t>(seamless);
                        g_offsetX = ox;
                        g_offsetY = oy;
                        want = image;
                        // Scrambling before and after the reference gives it conversions of its
                        // own and forces the engine to set them again.
                        TakeHsvGlobals();
                        ReferenceComposite(g_layer, want.data());
                        const HsvGlobals hsv = TakeHsvGlobals();
                        ScopedThreads scope(threads);
                        std::memcpy(g_image, image.data(), image.size());
                        CompositeLayer(g_layer);
                        ASSERT_EQ(std::memcmp(g_image, want.data(), want.size()), 0);
                        if (code == kBlendValue || code == kBlendColor) {
                            EXPECT_EQ(TakeHsvGlobals(), hsv);
                        }
                        // The image into a buffer.
                        std::memcpy(g_buffers[1], image.data(), image.size());
                        want = image;
                        ReferenceComposite(g_layer, want.data());
                        // The image now holds the layer's bytes and buffer 1 the original image.
                        // Compositing the image into the buffer must therefore equal the layer
                        // over the image.
                        std::memcpy(g_image, g_layer, image.size());
                        g_selectedBuffer = g_buffers[1];
                        CompositeLayer(nullptr);
                        ASSERT_EQ(std::memcmp(g_buffers[1], want.data(), want.size()), 0);
                    }
    }
}

// Stamps smaller and larger than the canvas: a stamp wider or taller than the
// canvas blends over pixels it has already drawn, in row and column order.
TEST(Composite, BlitScaledLayerOverThreads) {
    const int w = 23, h = 17;
    MakeStore(w, h, 1);
    std::vector<uint8_t> image(static_cast<size_t>(g_imageBytes)), want(image.size());
    FillPattern(image.data(), 8);
    FillPattern(g_buffers[0], 9);
    // The stamps cover a 2 x 2, one crossing both far edges from (20, 15), one canvas-sized, one
    // more than twice as wide as the canvas and one more than three times as tall.
    const int stamps[][4] = {{0, 0, 2, 2}, {20, 15, 9, 5}, {5, 3, w, h}, {3, 9, 2 * w + 3, 5}, {11, 2, 6, 3 * h + 1}};
    for (int code = 0; code < kBlendModeCount; ++code)
        for (auto [x, y, dw, dh] : stamps)
            for (int32_t threads : kThreadCounts) {
                SCOPED_TRACE(testing::Message() << "mode " << code << " stamp " << dw << "x" << dh << " threads " << threads);
                g_blendCode = code;
                g_opacity = 140;
                // With offset (-4, 6) the stamp at (0, 0) starts at column 19, row 6.
                g_offsetX = -4;
                g_offsetY = 6;
                want = image;
                TakeHsvGlobals();
                ReferenceBlit(x, y, w, h, dw, dh, g_buffers[0], want.data());
                const HsvGlobals hsv = TakeHsvGlobals();
                ScopedThreads scope(threads);
                std::memcpy(g_image, image.data(), image.size());
                BlitScaledLayer(x, y, w, h, dw, dh, g_buffers[0], g_image);
                ASSERT_EQ(std::memcmp(g_image, want.data(), want.size()), 0);
                if (code == kBlendValue || code == kBlendColor) {
                    EXPECT_EQ(TakeHsvGlobals(), hsv);
                }
            }
}

// A source that is the destination itself is read as a pass pixel after
// pixel reads it: shifted pixels already blended feed the ones after them.
TEST(Composite, SourceThatIsTheDestination) {
    const int w = 29, h = 11;
    MakeStore(w, h, 1);
    std::vector<uint8_t> image(static_cast<size_t>(g_imageBytes)), want(image.size());
    FillPattern(image.data(), 21);
    for (int code : {kBlendAdd, kBlendNormal, kBlendShade, kBlendValue})
        for (auto [ox, oy] : {std::pair{-3, -2}, std::pair{4, 1}})
            for (int32_t threads : kThreadCounts) {
                SCOPED_TRACE(testing::Message() << "mode " << code << " offset " << ox << "," << oy << " threads " << threads);
                ScopedThreads scope(threads);
                g_blendCode = code;
                g_opacity = 180;
                g_seamless = 1;
                g_offsetX = ox;
                g_offsetY = oy;
                want = image;
                // Passing the same buffer as source and destination makes the reference read
                // pixels it has already blended, in row order.
                ReferenceComposite(want.data(), want.data());
                std::memcpy(g_image, image.data(), image.size());
                CompositeLayer(g_image);
                ASSERT_EQ(std::memcmp(g_image, want.data(), want.size()), 0);
                want = image;
                ReferenceBlit(3, 2, w, h, 2 * w + 1, h + 4, want.data(), want.data());
                std::memcpy(g_image, image.data(), image.size());
                BlitScaledLayer(3, 2, w, h, 2 * w + 1, h + 4, g_image, g_image);
                ASSERT_EQ(std::memcmp(g_image, want.data(), want.size()), 0);
            }
}

// Moving the image into the layer leaves every byte of every plane, margins
// included, and the pointers that follow the planes as a copy leaves them
// (the image's pixels aside, which the caller rewrites).
TEST(Composite, MoveImageToLayerEndsLikeACopy) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{64, 9}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        MakeStore(w, h, 2);
        // A plane is longer than its pixels; the bytes past g_imageBytes are margins that must
        // stay untouched.
        const size_t plane = PlaneBytes(w, h), pixels = static_cast<size_t>(g_imageBytes);
        auto fill = [plane](uint8_t* p, uint8_t seed) {
            for (size_t i = 0; i < plane; ++i) p[i] = static_cast<uint8_t>(i * 7 + seed);
        };
        fill(g_image, 1);
        fill(g_layer, 2);
        std::vector<uint8_t> image(g_image, g_image + plane), layer(g_layer, g_layer + plane);
        // The plain form: the pixels copied, each margin kept.
        std::vector<uint8_t> wantLayer = layer;
        std::copy_n(image.begin(), pixels, wantLayer.begin());
        // The draw target and the selected buffer name each plane in turn. A pointer that named
        // the layer before must name the layer afterwards, wherever the move leaves g_layer.
        for (int target = 0; target < 3; ++target) {
            uint8_t* const planes[] = {g_layer, g_image, g_buffers[1]};
            g_drawTarget = planes[target];
            g_selectedBuffer = planes[2 - target];
            const int drawn = target, selected = 2 - target;  // 0 layer, 1 image, 2 a buffer
            MoveImageToLayer();
            ASSERT_EQ(std::memcmp(g_layer, wantLayer.data(), plane), 0);
            // Only the image's margin is checked, since its pixels are left for the caller to
            // rewrite.
            ASSERT_EQ(std::memcmp(g_image + pixels, image.data() + pixels, plane - pixels), 0);
            uint8_t* const after[] = {g_layer, g_image, g_buffers[1]};
            EXPECT_EQ(g_drawTarget, after[drawn]);
            EXPECT_EQ(g_selectedBuffer, after[selected]);
            // Back to the start for the next round.
            std::memcpy(g_image, image.data(), plane);
            std::memcpy(g_layer, layer.data(), plane);
        }
        // A pass that rewrites the image from the layer gives what it gives
        // after a copy.
        MoveImageToLayer();
        FastCopy(g_image, g_layer, pixels);
        EXPECT_EQ(std::memcmp(g_image, image.data(), plane), 0);
    }
}
