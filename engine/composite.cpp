#include "composite.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "fixmath.h"
#include "imagestore.h"

int32_t g_opacity = 255;
int32_t g_offsetX = 0;
int32_t g_offsetY = 0;
int32_t g_blendCode = 0;
uint8_t g_seamless = 0;
uint8_t* g_selectedBuffer = nullptr;
int32_t g_opacityTable[256];

uint8_t g_weightRed[256];
uint8_t g_weightGreen[256];
uint8_t g_weightBlue[256];
uint8_t g_falloffTable[256][256];
uint8_t g_shadeTable[256][256];
uint8_t g_lerpTable[256][512];
uint8_t g_productTable[524][256];
const uint8_t* const g_lerpZero = &g_lerpTable[0][255];

int32_t g_hsvComponents[3];
float g_hsvHue;
float g_hsvSaturation;
float g_hsvValue;

void InitBlendTables() {
    for (int i = 0; i < 256; ++i) {
        g_weightRed[i] = static_cast<uint8_t>(TruncToInt32(i * 0.246));
        g_weightGreen[i] = static_cast<uint8_t>(TruncToInt32(i * 0.632));
        g_weightBlue[i] = static_cast<uint8_t>(TruncToInt32(i * 0.122));
    }
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c) {
            const double dx = c - 128, dy = 128 - r;
            const double d = 2 * std::sqrt(dx * dx + dy * dy);
            double v = 0.075 * std::exp(-0.002 * d * d) + 0.925 * std::exp(-0.02 * d);
            if (v > 1) v = 1;
            g_falloffTable[r][c] = static_cast<uint8_t>(TruncToInt32(255 * v));
        }
    }
    const double inv127 = static_cast<double>(0.007874015718698502f);
    for (int s = 0; s < 256; ++s) {
        for (int d = 0; d < 256; ++d) {
            double v;
            if (s <= 128) v = s * 0.0078125 * d;
            else v = (255 - s) * inv127 * (d - 128) + s;
            g_shadeTable[s][d] = static_cast<uint8_t>(TruncToInt32(v));
        }
    }
    for (int k = 0; k < 256; ++k)
        for (int c = -255; c <= 255; ++c)
            g_lerpTable[k][c + 255] = static_cast<uint8_t>((k * c) / 255);
    for (int k = 0; k < 524; ++k)
        for (int c = 0; c < 256; ++c) {
            const int v = (k * c) >> 8;
            g_productTable[k][c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
}

void ClearLayer() { FillBytes(g_layer, 0, static_cast<size_t>(g_imageBytes)); }

void BuildOpacityTable() {
    const int32_t op = EffectiveOpacity();
    for (int i = 0; i < 256; ++i) g_opacityTable[i] = (i * op) / 255;
}

void RgbToHsv() {
    const int c0 = g_hsvComponents[0], c1 = g_hsvComponents[1], c2 = g_hsvComponents[2];
    int mx = c0, mn = c0;
    if (c1 > mx) mx = c1;
    if (c2 > mx) mx = c2;
    if (c1 < mn) mn = c1;
    if (c2 < mn) mn = c2;
    g_hsvValue = static_cast<float>(mx);
    g_hsvSaturation = mx != 0 ? static_cast<float>(double(mx - mn) / double(mx)) : 0.0f;
    if (g_hsvSaturation == 0) {
        g_hsvHue = -1;
        return;
    }
    const double d = mx - mn;
    double h;
    if (c0 == mx) h = (c1 - c2) / d;
    else if (c1 == mx) h = 2 + (c2 - c0) / d;
    else h = 4 + (c0 - c1) / d;
    h = h * 60;
    while (h < 0) h += 360;
    while (h >= 360) h -= 360;
    g_hsvHue = static_cast<float>(h);
}

void HsvToRgb() {
    if (g_hsvSaturation > 1) g_hsvSaturation = 1;
    const double S = g_hsvSaturation, V = g_hsvValue;
    if (g_hsvSaturation == 0) {
        const int32_t v = TruncToInt32(V);
        g_hsvComponents[0] = g_hsvComponents[1] = g_hsvComponents[2] = v;
    } else {
        g_hsvHue = static_cast<float>(double(g_hsvHue) * (1.0 / 60.0));
        const double quotient = g_hsvHue;
        const int32_t i = TruncToInt32(quotient);
        const double f = static_cast<float>(quotient - i);
        const int32_t p = TruncToInt32((1 - S) * V);
        const int32_t q = TruncToInt32((1 - f * S) * V);
        const int32_t t = TruncToInt32((1 - (1 - f) * S) * V);
        const int32_t v = TruncToInt32(V);
        int32_t* c = g_hsvComponents;
        switch (i) {
            case 0: c[0] = v; c[1] = t; c[2] = p; break;
            case 1: c[0] = q; c[1] = v; c[2] = p; break;
            case 2: c[0] = p; c[1] = v; c[2] = t; break;
            case 3: c[0] = p; c[1] = q; c[2] = v; break;
            case 4: c[0] = t; c[1] = p; c[2] = v; break;
            case 5: c[0] = v; c[1] = p; c[2] = q; break;
            default: break;  // hue of 360 or more: components keep their values
        }
    }
    for (int k = 0; k < 3; ++k)
        if (g_hsvComponents[k] > 255) g_hsvComponents[k] = 255;
}

namespace {

// One blend mode: a function of the unscaled source pixel and the destination
// pixel that writes the destination's colour bytes. S is the source channel
// after the opacity table, s the unscaled one, D the destination channel.
template <int Mode>
inline void Blend(const uint8_t* src, uint8_t* dst, int32_t opacity) {
    const int32_t* op = g_opacityTable;
    if constexpr (Mode == kBlendValue || Mode == kBlendColor) {
        int32_t S[3] = {op[src[0]], op[src[1]], op[src[2]]};
        int32_t D[3] = {dst[0], dst[1], dst[2]};
        // Value: hue and saturation of D, value of S. Color: the reverse.
        const int32_t* hs = Mode == kBlendValue ? D : S;
        const int32_t* va = Mode == kBlendValue ? S : D;
        g_hsvComponents[0] = hs[0]; g_hsvComponents[1] = hs[1]; g_hsvComponents[2] = hs[2];
        RgbToHsv();
        const float hue = g_hsvHue, sat = g_hsvSaturation;
        g_hsvComponents[0] = va[0]; g_hsvComponents[1] = va[1]; g_hsvComponents[2] = va[2];
        RgbToHsv();
        g_hsvHue = hue;
        g_hsvSaturation = sat;
        HsvToRgb();
        dst[0] = static_cast<uint8_t>(g_hsvComponents[0]);
        dst[1] = static_cast<uint8_t>(g_hsvComponents[1]);
        dst[2] = static_cast<uint8_t>(g_hsvComponents[2]);
    } else if constexpr (Mode == kBlendOverColor) {
        if (dst[0] | dst[1] | dst[2]) {
            dst[0] = static_cast<uint8_t>(op[src[0]]);
            dst[1] = static_cast<uint8_t>(op[src[1]]);
            dst[2] = static_cast<uint8_t>(op[src[2]]);
        }
    } else if constexpr (Mode == kBlendSkipColor) {
        if (!(dst[0] | dst[1] | dst[2])) {
            dst[0] = static_cast<uint8_t>(op[src[0]]);
            dst[1] = static_cast<uint8_t>(op[src[1]]);
            dst[2] = static_cast<uint8_t>(op[src[2]]);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            const int32_t s = src[c], S = op[s], D = dst[c];
            int32_t r;
            if constexpr (Mode == kBlendAdd) r = D + S > 255 ? 255 : D + S;
            else if constexpr (Mode == kBlendMiddle) r = (D + S) / 2;
            else if constexpr (Mode == kBlendScreen) r = 255 - ((255 - D) * (255 - S)) / 256;
            else if constexpr (Mode == kBlendOverlay) {
                const int32_t screen = 255 - ((255 - D) * (255 - S)) / 256;
                r = (screen * D + ((S * D) / 256) * (255 - D)) / 256;
            } else if constexpr (Mode == kBlendSubtract) r = D - S < 0 ? 0 : D - S;
            else if constexpr (Mode == kBlendDifference) r = std::abs(S - D);
            else if constexpr (Mode == kBlendMultiply) r = (S * D) / 256 > 255 ? 255 : (S * D) / 256;
            else if constexpr (Mode == kBlendLighten) r = S > D ? S : D;
            else if constexpr (Mode == kBlendDarken) r = S <= D ? S : D;
            else if constexpr (Mode == kBlendShade) r = g_shadeTable[S][D];
            else if constexpr (Mode == kBlendNormal) r = s + ((D - s) * (255 - opacity)) / 256;
            else if constexpr (Mode == kBlendAnd) r = D & S;
            else if constexpr (Mode == kBlendXor) r = D ^ S;
            else if constexpr (Mode == kBlendOr) r = D | S;
            dst[c] = static_cast<uint8_t>(r);
        }
    }
}

// Calls f with the blend mode as a compile-time constant; codes outside
// 0..17 call nothing.
template <class F>
void WithMode(int32_t code, F&& f) {
    switch (code) {
#define VE_MODE(n) case n: f(std::integral_constant<int, n>{}); break;
        VE_MODE(0) VE_MODE(1) VE_MODE(2) VE_MODE(3) VE_MODE(4) VE_MODE(5) VE_MODE(6) VE_MODE(7)
        VE_MODE(8) VE_MODE(9) VE_MODE(10) VE_MODE(11) VE_MODE(12) VE_MODE(13) VE_MODE(14)
        VE_MODE(15) VE_MODE(16) VE_MODE(17)
#undef VE_MODE
        default: break;
    }
}

// Brings v into 0..n-1 by whole turns (in-range offsets need at most one).
inline int64_t WrapInto(int64_t v, int64_t n) {
    v %= n;
    return v < 0 ? v + n : v;
}

}  // namespace

void BlendPixel(const uint8_t* src, uint8_t* dst) {
    const int32_t opacity = EffectiveOpacity();
    WithMode(g_blendCode, [&](auto m) { Blend<decltype(m)::value>(src, dst, opacity); });
}

void CompositeLayer(const uint8_t* source) {
    BuildOpacityTable();
    const uint8_t* src = source ? source : g_image;
    uint8_t* dst = source ? g_image : g_selectedBuffer;
    if (!src || !dst) return;
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    const int32_t opacity = EffectiveOpacity();
    const bool wrap = g_seamless != 0;
    WithMode(g_blendCode, [&](auto m) {
        constexpr int Mode = decltype(m)::value;
        for (int64_t y = 0; y < h; ++y) {
            int64_t sy = y + g_offsetY;
            if (sy >= h || sy < 0) {
                if (!wrap) continue;
                sy = WrapInto(sy, h);
            }
            const uint8_t* srow = src + sy * w * 4;
            uint8_t* drow = dst + y * w * 4;
            // Columns split into the runs that need no per-pixel test.
            int64_t x = 0;
            if (wrap) {
                int64_t sx = WrapInto(g_offsetX, w);
                for (; x < w; ++x) {
                    Blend<Mode>(srow + sx * 4, drow + x * 4, opacity);
                    if (++sx == w) sx = 0;
                }
            } else {
                int64_t x0 = g_offsetX < 0 ? -int64_t(g_offsetX) : 0;
                int64_t x1 = w - (g_offsetX > 0 ? int64_t(g_offsetX) : 0);
                if (x0 > w) x0 = w;
                for (x = x0; x < x1; ++x) Blend<Mode>(srow + (x + g_offsetX) * 4, drow + x * 4, opacity);
            }
        }
    });
}

void BlitScaledLayer(int x, int y, int srcW, int srcH, int dstW, int dstH, const uint8_t* src,
                     uint8_t* dst) {
    if (dstW <= 1 || dstH <= 1) return;
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    const int64_t x0 = WrapInto(int64_t(x) + g_offsetX, w);
    const int64_t y0 = WrapInto(int64_t(y) + g_offsetY, h);
    BuildOpacityTable();
    const int64_t stepX = (int64_t(srcW) * 65536) / dstW;
    const int64_t stepY = (int64_t(srcH) * 65536) / dstH;
    const int32_t opacity = EffectiveOpacity();
    WithMode(g_blendCode, [&](auto m) {
        constexpr int Mode = decltype(m)::value;
        int64_t fy = 0, dy = y0;
        for (int64_t r = 0; r < dstH; ++r, fy += stepY) {
            const uint8_t* srow = src + (fy >> 16) * int64_t(srcW) * 4;
            uint8_t* drow = dst + dy * w * 4;
            int64_t fx = 0, dx = x0;
            for (int64_t c = 0; c < dstW; ++c, fx += stepX) {
                Blend<Mode>(srow + (fx >> 16) * 4, drow + dx * 4, opacity);
                if (++dx == w) dx = 0;
            }
            if (++dy == h) dy = 0;
        }
    });
}
