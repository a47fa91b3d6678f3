// The colour adjustments: Gamma Correction, Brightness, Threshold, Inversion,
// Contrast, Colorize, Shifter and HSV. Each changes g_image in place, row by
// row with one StepProgress per row; most map the bytes through a 256-entry
// table built from the record first.
//
// Words outside the panels' ranges (hand-made records) never overflow: the
// table formulas are evaluated in 64 bits and their results limited to a
// byte. In-range values give the exact results of the formulas.
#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "canvaswalk.h"
#include "bytevec.h"
#include "catalogue.h"
#include "composite.h"
#include "executor.h"
#include "fixmath.h"
#include "fx_adjust.h"
#include "hsvrows.h"
#include "imagestore.h"
#include "kinds.h"
#include "parallel.h"
#include "smoothing.h"

namespace {

using Table = uint8_t[256];

uint8_t ToByte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

// Calls f(row, y) for every row of g_image, rows in bands over threads,
// then steps the progress bar once per row (parallel.h). Every kind here
// changes a row from its own bytes alone.
template <class F>
void ForEachRow(F&& f) {
    g_progressStep = RowProgressStep();
    ForEachRowBand(g_canvasHeight, g_imageStride, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) f(g_image + g_rowOffsets[y], y);
    });
}

#if defined(__x86_64__)
bool HasByteShuffles() {
    static const bool present = __builtin_cpu_supports("avx512vbmi");
    return present;
}

// Bytes i .. of a row through the table, 64 at a time: two two-register
// byte shuffles look up the table's halves, the top bit of each byte picks
// between them. Returns where it stopped.
__attribute__((target("avx512bw,avx512vbmi"))) int32_t MapBytesVbmi(const Table& table, uint8_t* row,
                                                                      int32_t n) {
    const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
    int32_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i v = _mm512_loadu_si512(row + i);
        const __m512i low = _mm512_permutex2var_epi8(t0, v, t1), high = _mm512_permutex2var_epi8(t2, v, t3);
        _mm512_storeu_si512(row + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high));
    }
    return i;
}
#endif

// Every byte of every pixel (byte 3 included) through one table.
void MapEveryByte(const Table& table) {
    ForEachRow([&](uint8_t* row, int32_t) {
        int32_t b = 0;
#if defined(__x86_64__)
        if (VectorLevel() >= kAvx512 && HasByteShuffles()) b = MapBytesVbmi(table, row, g_imageStride);
#endif
        for (; b < g_imageStride; ++b) row[b] = table[row[b]];
    });
}

// A percentage scaled to a factor of 256: truncation of percent x 2.56.
int64_t PercentFactor(int32_t percent) { return TruncToInt32(percent * 2.56); }

void RunGamma(EffectRecord& record) {
    // i x 0.00392156862745098 x 255 rounds to just below i for some bytes
    // (33, 37, 41, ...), so even 100 percent maps those one lower.
    const double exponent = RecordAs<GammaRecord>(record).gammaPercent * 0.01;
    Table table;
    for (int i = 0; i < 256; ++i) {
        const double v = std::pow(i * 0.00392156862745098, exponent) * 255;
        table[i] = v >= 255 ? 255 : ToByte(TruncToInt32(v));
    }
    MapEveryByte(table);
}

void RunBrightness(EffectRecord& record) {
    const BrightnessRecord& r = RecordAs<BrightnessRecord>(record);
    const int64_t factor[3] = {PercentFactor(r.bluePercent), PercentFactor(r.greenPercent), PercentFactor(r.redPercent)};
    Table table[3];  // bytes 0 (blue), 1 (green), 2 (red)
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) table[c][i] = ToByte((i * factor[c]) >> 8);
    ForEachRow([&](uint8_t* row, int32_t) {
        for (int32_t b = 0; b < g_imageStride; b += 4)
            for (int c = 0; c < 3; ++c) row[b + c] = table[c][row[b + c]];
    });
}

void RunThreshold(EffectRecord& record) {
    const ThresholdRecord& r = RecordAs<ThresholdRecord>(record);
    const int64_t lo = 3 * int64_t(r.minimum), hi = 3 * int64_t(r.maximum);
    const int32_t smooth = r.smooth;
    // Only the smoothing passes step the progress bar; without passes the
    // step is not computed (it would divide by zero).
    if (smooth > 0) g_progressStep = RowProgressStep() / static_cast<float>(smooth);
    ForEachBand(g_canvasHeight, RowsPerBand(g_imageStride), [&](int32_t y0, int32_t y1) {
        uint8_t* p = g_image + g_rowOffsets[y0];
        for (int64_t i = int64_t(y0) * g_canvasWidth; i < int64_t(y1) * g_canvasWidth; ++i, p += 4) {
            const int32_t s = p[0] + p[1] + p[2];
            const uint8_t v = (lo <= s && s <= hi) ? 255 : 0;
            p[0] = p[1] = p[2] = v;
        }
    });
    BlurPass(g_image, smooth);
}

void RunInversion(EffectRecord&) {
    Table table;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
    MapEveryByte(table);
}

void RunContrast(EffectRecord& record) {
    const int64_t c = PercentFactor(RecordAs<ContrastRecord>(record).contrastPercent);
    Table table;
    for (int i = 0; i < 256; ++i) table[i] = ToByte(((c * (i - 128)) >> 8) + 128);
    MapEveryByte(table);
}

void RunColorize(EffectRecord& record) {
    const Rgb& color = RecordAs<ColorizeRecord>(record).color;
    const int64_t red = color.red, green = color.green, blue = color.blue;
    ForEachRow([&](uint8_t* row, int32_t) {
        for (int32_t b = 0; b < g_imageStride; b += 4) {
            uint8_t* p = row + b;
            const int64_t l = g_weightRed[p[2]] + g_weightGreen[p[1]] + g_weightBlue[p[0]];
            p[0] = ToByte((l * blue) / 256);
            p[1] = ToByte((l * green) / 256);
            p[2] = ToByte((l * red) / 256);
        }
    });
}

void RunShifter(EffectRecord& record) {
    const ShifterRecord& r = RecordAs<ShifterRecord>(record);
    CopyImageToLayer();
    // (32 / height) x (1/3), single precision: three passes share the 32 units.
    g_progressStep = RowProgressStep() * (1.0f / 3.0f);
    const int64_t w = g_canvasWidth;
    // Red (byte 2), then green (byte 1), then blue (byte 0).
    const struct {
        int c;
        int32_t dx, dy;
    } passes[3] = {{2, r.xRedShift, r.yRedShift}, {1, r.xGreenShift, r.yGreenShift}, {0, r.xBlueShift, r.yBlueShift}};
    // Each pass reads the copy and writes one channel: its rows go in bands,
    // and the progress bar steps once per row after each pass.
    for (const auto& pass : passes) {
        ForEachShiftedRunInBands(pass.dx, pass.dy, g_seamless == 1,
                                 [&](int64_t y, int64_t sy, int64_t x, int64_t sx, int64_t n) {
                                     uint8_t* d = g_image + (y * w + x) * 4 + pass.c;
                                     const uint8_t* s = g_layer + (sy * w + sx) * 4 + pass.c;
                                     for (int64_t i = 0; i < n; ++i) d[i * 4] = s[i * 4];
                                 });
        StepProgressTimes(g_canvasHeight);
    }
}

void RunHsv(EffectRecord& record) {
    const HsvRecord& r = RecordAs<HsvRecord>(record);
    const HsvScale scale{r.hue, r.saturation, r.value};
    // Each pixel converts through a state of its own; the last pixel's state
    // is left in the conversion globals, as a pass through them would leave it.
    HsvColor last{};
    const int64_t w = g_canvasWidth;
    ForEachRow([&](uint8_t* row, int32_t y) {
        if (y < g_canvasHeight - 1) {
            HsvScaleRun(row, w, scale);
            return;
        }
        HsvScaleRun(row, w - 1, scale);
        last = ScaleHsvPixel(row + (w - 1) * 4, scale);
    });
    if (w > 0) last.Publish();
}

constexpr WordDesc kGammaWords[] = {VE_WORD(GammaRecord, gammaPercent, 100)};
constexpr WordDesc kBrightnessWords[] = {
    VE_WORD(BrightnessRecord, redPercent, 100),
    VE_WORD(BrightnessRecord, greenPercent, 100),
    VE_WORD(BrightnessRecord, bluePercent, 100),
};
constexpr WordDesc kThresholdWords[] = {
    VE_WORD(ThresholdRecord, minimum, 64),
    VE_WORD(ThresholdRecord, maximum, 192),
    RunAtMost(VE_WORD(ThresholdRecord, smooth, 0), kMostThresholdPasses),
};
constexpr WordDesc kInversionWords[] = {VE_WORD(NoParameterRecord, unused, 0)};
constexpr WordDesc kContrastWords[] = {VE_WORD(ContrastRecord, contrastPercent, 100)};
constexpr WordDesc kColorizeWords[] = {VE_RGB_WORDS(ColorizeRecord, color, 256, 256, 256)};
constexpr WordDesc kShifterWords[] = {
    VE_WORD(ShifterRecord, xRedShift, 0, kClampOffsetX),   VE_WORD(ShifterRecord, yRedShift, 0, kClampOffsetY),
    VE_WORD(ShifterRecord, xGreenShift, 0, kClampOffsetX), VE_WORD(ShifterRecord, yGreenShift, 0, kClampOffsetY),
    VE_WORD(ShifterRecord, xBlueShift, 0, kClampOffsetX),  VE_WORD(ShifterRecord, yBlueShift, 0, kClampOffsetY),
};
constexpr WordDesc kHsvWords[] = {
    VE_WORD(HsvRecord, hue, 180),
    VE_WORD(HsvRecord, saturation, 100),
    VE_WORD(HsvRecord, value, 100),
};

constexpr KindDesc kAdjustKinds[] = {
    Kind<GammaRecord, kGammaWords>(kGammaCorrectionId, RunGamma),
    Kind<BrightnessRecord, kBrightnessWords>(kBrightnessId, RunBrightness),
    Kind<ThresholdRecord, kThresholdWords>(kThresholdId, RunThreshold),
    Kind<NoParameterRecord, kInversionWords>(kInversionId, RunInversion),
    Kind<ContrastRecord, kContrastWords>(kContrastId, RunContrast),
    Kind<ColorizeRecord, kColorizeWords>(kColorizeId, RunColorize),
    Kind<ShifterRecord, kShifterWords>(kShifterId, RunShifter),
    Kind<HsvRecord, kHsvWords>(kHSVId, RunHsv),
};

}  // namespace

std::span<const KindDesc> AdjustKinds() { return kAdjustKinds; }
