// The colour adjustments: Gamma Correction, Brightness, Threshold, Inversion,
// Contrast, Colorize, Shifter and HSV. Each changes g_image in place, row by
// row with one StepProgress per row; most map the bytes through a 256-entry
// table built from the record first.
//
// Words outside the panels' ranges (hand-made records) never overflow: the
// table formulas are evaluated in 64 bits and their results limited to a
// byte. In-range values give the documented results exactly.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "composite.h"
#include "executor.h"
#include "fixmath.h"
#include "imagestore.h"
#include "kinds.h"
#include "smoothing.h"

namespace {

using Table = uint8_t[256];

uint8_t ToByte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

// 32 / height per row, in single precision.
float RowStep() { return 32.0f / static_cast<float>(g_canvasHeight); }

// Calls f(row) for every row of g_image, stepping the progress bar first.
template <class F>
void ForEachRow(F&& f) {
    g_progressStep = RowStep();
    for (int32_t y = 0; y < g_canvasHeight; ++y) {
        StepProgress();
        f(g_image + g_rowOffsets[y]);
    }
}

// Every byte of every pixel (byte 3 included) through one table.
void MapEveryByte(const Table& table) {
    ForEachRow([&](uint8_t* row) {
        for (int32_t b = 0; b < g_imageStride; ++b) row[b] = table[row[b]];
    });
}

// A percentage scaled to a factor of 256: truncation of percent x 2.56.
int64_t PercentFactor(int32_t percent) { return TruncToInt32(percent * 2.56); }

void RunGamma(EffectRecord& r) {
    // i x 0.00392156862745098 x 255 rounds to just below i for some bytes
    // (33, 37, 41, ...), so even 100 percent maps those one lower.
    const double exponent = r[3] * 0.01;
    Table table;
    for (int i = 0; i < 256; ++i) {
        const double v = std::pow(i * 0.00392156862745098, exponent) * 255;
        table[i] = v >= 255 ? 255 : ToByte(TruncToInt32(v));
    }
    MapEveryByte(table);
}

void RunBrightness(EffectRecord& r) {
    const int64_t factor[3] = {PercentFactor(r[5]), PercentFactor(r[4]), PercentFactor(r[3])};
    Table table[3];  // bytes 0 (blue), 1 (green), 2 (red)
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) table[c][i] = ToByte((i * factor[c]) >> 8);
    ForEachRow([&](uint8_t* row) {
        for (int32_t b = 0; b < g_imageStride; b += 4)
            for (int c = 0; c < 3; ++c) row[b + c] = table[c][row[b + c]];
    });
}

void RunThreshold(EffectRecord& r) {
    const int64_t lo = 3 * int64_t(r[3]), hi = 3 * int64_t(r[4]);
    const int32_t smooth = r[5];
    // Only the smoothing passes step the progress bar; without passes the
    // step is not computed (it would divide by zero).
    if (smooth > 0) g_progressStep = RowStep() / static_cast<float>(smooth);
    for (int32_t i = 0; i < g_pixelCount; ++i) {
        uint8_t* p = g_image + int64_t(i) * 4;
        const int32_t s = p[0] + p[1] + p[2];
        const uint8_t v = (lo <= s && s <= hi) ? 255 : 0;
        p[0] = p[1] = p[2] = v;
    }
    BlurPass(g_image, smooth);
}

void RunInversion(EffectRecord&) {
    Table table;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
    MapEveryByte(table);
}

void RunContrast(EffectRecord& r) {
    const int64_t c = PercentFactor(r[3]);
    Table table;
    for (int i = 0; i < 256; ++i) table[i] = ToByte(((c * (i - 128)) >> 8) + 128);
    MapEveryByte(table);
}

void RunColorize(EffectRecord& r) {
    const int64_t red = r[3], green = r[4], blue = r[5];
    ForEachRow([&](uint8_t* row) {
        for (int32_t b = 0; b < g_imageStride; b += 4) {
            uint8_t* p = row + b;
            const int64_t l = g_weightRed[p[2]] + g_weightGreen[p[1]] + g_weightBlue[p[0]];
            p[0] = ToByte((l * blue) / 256);
            p[1] = ToByte((l * green) / 256);
            p[2] = ToByte((l * red) / 256);
        }
    });
}

// v brought into 0 .. n - 1; false when it lies outside and there is no wrapping.
bool SourceIndex(int64_t& v, int64_t n, bool wrap) {
    if (v >= 0 && v < n) return true;
    if (!wrap) return false;
    v %= n;
    if (v < 0) v += n;
    return true;
}

void RunShifter(EffectRecord& r) {
    FastCopy(g_layer, g_image, static_cast<size_t>(g_imageBytes));
    // (32 / height) x (1/3), single precision: three passes share the 32 units.
    g_progressStep = RowStep() * (1.0f / 3.0f);
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    const bool wrap = g_seamless == 1;
    // Red (byte 2, words 3 and 4), green (byte 1, words 5 and 6), blue (byte 0, words 7 and 8).
    for (int pass = 0; pass < 3; ++pass) {
        const int c = 2 - pass;
        const int64_t dx = r[3 + 2 * pass], dy = r[4 + 2 * pass];
        for (int64_t y = 0; y < h; ++y) {
            StepProgress();
            int64_t sy = y + dy;
            if (!SourceIndex(sy, h, wrap)) continue;
            for (int64_t x = 0; x < w; ++x) {
                int64_t sx = x + dx;
                if (!SourceIndex(sx, w, wrap)) continue;
                g_image[(y * w + x) * 4 + c] = g_layer[(sy * w + sx) * 4 + c];
            }
        }
    }
}

void RunHsv(EffectRecord& r) {
    const int32_t hue = r[3], saturation = r[4], value = r[5];
    // The products in double precision, each stored as a float. The hue and
    // saturation factors are the single-precision 1/180 and 0.01; the value
    // factor is written without a precision, so it is the double 0.01.
    const double hueFactor = 0.0055555557f, saturationFactor = 0.01f, valueFactor = 0.01;
    ForEachRow([&](uint8_t* row) {
        for (int32_t b = 0; b < g_imageStride; b += 4) {
            uint8_t* p = row + b;
            g_hsvComponents[0] = p[0];
            g_hsvComponents[1] = p[1];
            g_hsvComponents[2] = p[2];
            RgbToHsv();
            g_hsvHue = static_cast<float>(hue * double(g_hsvHue) * hueFactor);
            g_hsvSaturation = static_cast<float>(saturation * double(g_hsvSaturation) * saturationFactor);
            g_hsvValue = static_cast<float>(value * double(g_hsvValue) * valueFactor);
            HsvToRgb();
            // HsvToRgb limits the components to 255; a hand-made negative
            // factor could leave one below 0.
            for (int c = 0; c < 3; ++c) p[c] = ToByte(g_hsvComponents[c]);
        }
    });
}

constexpr WordDesc kGammaWords[] = {{3, "gammaPercent", 100, kNoClamp}};
constexpr WordDesc kBrightnessWords[] = {
    {3, "redPercent", 100, kNoClamp},
    {4, "greenPercent", 100, kNoClamp},
    {5, "bluePercent", 100, kNoClamp},
};
constexpr WordDesc kThresholdWords[] = {
    {3, "minimum", 64, kNoClamp},
    {4, "maximum", 192, kNoClamp},
    {5, "smooth", 0, kNoClamp},
};
constexpr WordDesc kInversionWords[] = {{3, "unused", 0, kNoClamp}};
constexpr WordDesc kContrastWords[] = {{3, "contrastPercent", 100, kNoClamp}};
constexpr WordDesc kColorizeWords[] = {
    {3, "red", 256, kNoClamp},
    {4, "green", 256, kNoClamp},
    {5, "blue", 256, kNoClamp},
};
constexpr WordDesc kShifterWords[] = {
    {3, "xRedShift", 0, kClampOffsetX},   {4, "yRedShift", 0, kClampOffsetY},
    {5, "xGreenShift", 0, kClampOffsetX}, {6, "yGreenShift", 0, kClampOffsetY},
    {7, "xBlueShift", 0, kClampOffsetX},  {8, "yBlueShift", 0, kClampOffsetY},
};
constexpr WordDesc kHsvWords[] = {
    {3, "hue", 180, kNoClamp},
    {4, "saturation", 100, kNoClamp},
    {5, "value", 100, kNoClamp},
};

constexpr KindDesc kAdjustKinds[] = {
    {9, 16, kGammaWords, RunGamma},
    {10, 24, kBrightnessWords, RunBrightness},
    {30, 24, kThresholdWords, RunThreshold},
    {29, 16, kInversionWords, RunInversion},
    {31, 16, kContrastWords, RunContrast},
    {28, 24, kColorizeWords, RunColorize},
    {44, 36, kShifterWords, RunShifter},
    {32, 24, kHsvWords, RunHsv},
};

}  // namespace

std::span<const KindDesc> AdjustKinds() { return kAdjustKinds; }
