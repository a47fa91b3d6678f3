#include "composite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>


#include "brush.h"
#include "bytevec.h"
#include "canvaswalk.h"
#include "composite_x86.h"
#include "fixmath.h"
#include "hsvrows.h"
#include "imagestore.h"
#include "parallel.h"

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
void CopyImageToLayer() { FastCopy(g_layer, g_image, static_cast<size_t>(g_imageBytes)); }

void MoveImageToLayer() {
    if (!ExchangePlanePixels(g_image, g_layer)) {
        CopyImageToLayerInBands();
        return;
    }
    // A pointer that named one of the two planes names the same plane's
    // pixels still, as after a copy.
    for (uint8_t** p : {&g_drawTarget, &g_selectedBuffer}) {
        if (*p == g_image) *p = g_layer;
        else if (*p == g_layer) *p = g_image;
    }
}

void BuildOpacityTable() {
    const int32_t op = EffectiveOpacity();
    for (int i = 0; i < 256; ++i) g_opacityTable[i] = (i * op) / 255;
}

void RgbToHsv() {
    HsvColor c{{g_hsvComponents[0], g_hsvComponents[1], g_hsvComponents[2]}, g_hsvHue, g_hsvSaturation, g_hsvValue};
    c.FromRgb();
    c.Publish();
}

void HsvToRgb() {
    HsvColor c{{g_hsvComponents[0], g_hsvComponents[1], g_hsvComponents[2]}, g_hsvHue, g_hsvSaturation, g_hsvValue};
    c.ToRgb();
    c.Publish();
}

void HsvColor::Publish() const {
    g_hsvComponents[0] = c[0];
    g_hsvComponents[1] = c[1];
    g_hsvComponents[2] = c[2];
    g_hsvHue = hue;
    g_hsvSaturation = saturation;
    g_hsvValue = value;
}

namespace {

// What every run of one composite shares.
struct RunParams {
    int32_t opacity;       // 0..255
    HsvColor* last;        // Value and Color: where the run leaves its last pixel's state
};

// Value (hue and saturation of D, value of S) or Color (the reverse), with the
// conversion state of the pixel left in hsv.
inline void BlendHsv(bool valueMode, const int32_t* op, const uint8_t* src, uint8_t* dst, HsvColor& hsv) {
    const int32_t S[3] = {op[src[0]], op[src[1]], op[src[2]]};
    const int32_t D[3] = {dst[0], dst[1], dst[2]};
    const int32_t* hs = valueMode ? D : S;
    const int32_t* va = valueMode ? S : D;
    hsv.c[0] = hs[0]; hsv.c[1] = hs[1]; hsv.c[2] = hs[2];
    hsv.FromRgb();
    const float hue = hsv.hue, sat = hsv.saturation;
    hsv.c[0] = va[0]; hsv.c[1] = va[1]; hsv.c[2] = va[2];
    hsv.FromRgb();
    hsv.hue = hue;
    hsv.saturation = sat;
    hsv.ToRgb();
    dst[0] = static_cast<uint8_t>(hsv.c[0]);
    dst[1] = static_cast<uint8_t>(hsv.c[1]);
    dst[2] = static_cast<uint8_t>(hsv.c[2]);
}

// One blend mode on one pixel: a function of the unscaled source pixel and the
// destination pixel that writes the destination's colour bytes. S is the
// source channel after the opacity table, s the unscaled one, D the
// destination channel.
template <int Mode>
inline void Blend(const uint8_t* src, uint8_t* dst, int32_t opacity, HsvColor& hsv) {
    const int32_t* op = g_opacityTable;
    if constexpr (Mode == kBlendValue || Mode == kBlendColor) {
        BlendHsv(Mode == kBlendValue, op, src, dst, hsv);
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

// A run of n pixels: dst[i] = blend(src[i], dst[i]), pixel after pixel.
using RunKernel = void (*)(const uint8_t* src, uint8_t* dst, int64_t n, const RunParams& p);

template <int Mode>
void BlendRunScalar(const uint8_t* src, uint8_t* dst, int64_t n, const RunParams& p) {
    HsvColor hsv{};
    for (int64_t i = 0; i < n; ++i) Blend<Mode>(src + i * 4, dst + i * 4, p.opacity, hsv);
    if constexpr (Mode == kBlendValue || Mode == kBlendColor)
        if (p.last && n > 0) *p.last = hsv;
}

// The vector forms as far as they go (composite_x86.cpp, hsvrows_x86.cpp),
// the rest pixel by pixel: the Value and Color modes always take the last
// pixel of a run that leaves its conversion state pixel by pixel.
template <int Mode>
void BlendRunVectors(const uint8_t* src, uint8_t* dst, int64_t n, const RunParams& p) {
    int64_t done;
    if constexpr (Mode == kBlendValue || Mode == kBlendColor) {
        const int64_t vector = p.last ? n - 1 : n;
        done = vector > 0 ? HsvBlendRunVector(Mode == kBlendValue, p.opacity, src, dst, vector) : 0;
    } else {
        done = BlendRunVector(Mode, src, dst, n, p.opacity);
    }
    BlendRunScalar<Mode>(src + done * 4, dst + done * 4, n - done, p);
}

// The run kernel of a blend code, or nullptr for a code outside 0..17. The
// pixel-by-pixel form reads each source pixel just before its destination
// pixel is written, which is what a source that is also the destination needs.
RunKernel KernelFor(int32_t code, bool pixelByPixel) {
    RunKernel kernel = nullptr;
    WithMode(code, [&](auto m) {
        constexpr int Mode = decltype(m)::value;
        kernel = pixelByPixel ? BlendRunScalar<Mode> : BlendRunVectors<Mode>;
    });
    return kernel;
}

// The source and destination share memory: every row in order, pixel by
// pixel, as the reads and writes of one pass fall.
bool Overlap(const uint8_t* a, const uint8_t* b) {
    const size_t bytes = static_cast<size_t>(g_imageBytes);
    return a < b + bytes && b < a + bytes;
}

}  // namespace

void BlendPixel(const uint8_t* src, uint8_t* dst) {
    const int32_t opacity = EffectiveOpacity();
    HsvColor hsv{};
    bool hsvMode = false;
    WithMode(g_blendCode, [&](auto m) {
        constexpr int Mode = decltype(m)::value;
        Blend<Mode>(src, dst, opacity, hsv);
        hsvMode = Mode == kBlendValue || Mode == kBlendColor;
    });
    if (hsvMode) hsv.Publish();
}

// Rows are split into bands; each destination row is one or two runs of
// consecutive pixels (a wrapped row continues at source column 0). The Value
// and Color modes leave the conversion state of the last pixel in the
// globals, as a pass pixel after pixel would.
void CompositeLayer(const uint8_t* source) {
    BuildOpacityTable();
    const uint8_t* src = source ? source : g_image;
    uint8_t* dst = source ? g_image : g_selectedBuffer;
    if (!src || !dst) return;
    const bool inOrder = Overlap(src, dst);
    const RunKernel kernel = KernelFor(g_blendCode, inOrder);
    if (!kernel || g_canvasWidth <= 0) return;
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    const bool wrap = g_seamless != 0;
    // The last run of the walk ends the last row that takes a source, at its
    // last column.
    const int64_t lastRow = wrap ? h - 1 : std::min(h, h - int64_t(g_offsetY)) - 1;
    const int64_t lastEnd = wrap ? w : std::min(w, w - int64_t(g_offsetX));
    HsvColor last{};
    bool reachedLast = false;  // set by the one band that runs the last run
    const RunParams params{EffectiveOpacity(), nullptr};
    auto run = [&](int64_t y, int64_t sy, int64_t x, int64_t sx, int64_t n) {
        RunParams p = params;
        if (y == lastRow && x + n == lastEnd) p.last = &last, reachedLast = true;
        kernel(src + (sy * w + sx) * 4, dst + (y * w + x) * 4, n, p);
    };
    if (inOrder) ForEachShiftedRun(g_offsetX, g_offsetY, wrap, run);
    else ForEachShiftedRunInBands(g_offsetX, g_offsetY, wrap, run);
    if (reachedLast && (g_blendCode == kBlendValue || g_blendCode == kBlendColor)) last.Publish();
}

// Rows are split into bands within turns of at most the canvas height, so
// that the rows of a band never meet a row of another band: a stamp taller
// than the canvas wraps onto rows it has already drawn, which the next turn
// blends over. Each stamp row is gathered from its source row first, then
// blended in runs of at most the canvas width, in column order.
void BlitScaledLayer(int x, int y, int srcW, int srcH, int dstW, int dstH, const uint8_t* src,
                     uint8_t* dst) {
    if (dstW <= 1 || dstH <= 1) return;
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    const int64_t x0 = WrapInto(int64_t(x) + g_offsetX, w);
    const int64_t y0 = WrapInto(int64_t(y) + g_offsetY, h);
    BuildOpacityTable();
    const bool inOrder = Overlap(src, dst);
    const RunKernel kernel = KernelFor(g_blendCode, inOrder);
    if (!kernel) return;
    const int64_t stepX = (int64_t(srcW) * 65536) / dstW;
    const int64_t stepY = (int64_t(srcH) * 65536) / dstH;
    std::vector<int64_t> columns(static_cast<size_t>(dstW));
    for (int64_t c = 0, fx = 0; c < dstW; ++c, fx += stepX) columns[size_t(c)] = (fx >> 16) * 4;
    HsvColor last{};
    const RunParams params{EffectiveOpacity(), nullptr};
    for (int64_t turn = 0; turn < dstH; turn += h) {
        const int64_t turnRows = std::min<int64_t>(h, dstH - turn);
        auto rows = [&](int32_t begin, int32_t end) {
            std::vector<uint8_t> gathered(static_cast<size_t>(dstW) * 4);
            for (int64_t r = turn + begin; r < turn + end; ++r) {
                const uint8_t* srow = src + ((r * stepY) >> 16) * int64_t(srcW) * 4;
                uint8_t* drow = dst + ((y0 + r) % h) * w * 4;
                if (inOrder) {
                    // The source is read pixel by pixel as the stamp goes.
                    for (int64_t c = 0, dx = x0; c < dstW; ++c, dx = dx + 1 == w ? 0 : dx + 1) {
                        RunParams p = params;
                        if (r == dstH - 1 && c == dstW - 1) p.last = &last;
                        kernel(srow + columns[size_t(c)], drow + dx * 4, 1, p);
                    }
                    continue;
                }
                for (int64_t c = 0; c < dstW; ++c) std::memcpy(&gathered[size_t(c) * 4], srow + columns[size_t(c)], 4);
                for (int64_t c = 0, dx = x0; c < dstW; dx = 0) {
                    const int64_t n = std::min(dstW - c, w - dx);
                    RunParams p = params;
                    if (r == dstH - 1 && c + n == dstW) p.last = &last;
                    kernel(&gathered[size_t(c) * 4], drow + dx * 4, n, p);
                    c += n;
                }
            }
        };
        if (inOrder) rows(0, static_cast<int32_t>(turnRows));
        else ForEachBand(static_cast<int32_t>(turnRows), RowsPerBand(std::min<int64_t>(dstW, w) * 4), rows);
    }
    if (g_blendCode == kBlendValue || g_blendCode == kBlendColor) last.Publish();
}
