/*
 * Applies the HSV effect to pixels: each goes to HSV, its hue, saturation and value are scaled by
 * the record's factors, and it returns to RGB. A run takes the widest vector form first and
 * finishes the remainder pixel by pixel.
 */
#include "hsvrows.h"

#include "composite.h"

namespace {

uint8_t ByteOf(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

HsvColor ScaleHsvPixel(uint8_t* p, const HsvScale& s) {
    HsvColor hsv{{p[0], p[1], p[2]}, 0, 0, 0};
    hsv.FromRgb();
    hsv.hue = static_cast<float>(s.hue * double(hsv.hue) * kHueFactor);
    hsv.saturation = static_cast<float>(s.saturation * double(hsv.saturation) * kSaturationFactor);
    hsv.value = static_cast<float>(s.value * double(hsv.value) * kValueFactor);
    hsv.ToRgb();
    // ToRgb limits the components to 255; a hand-made negative factor could
    // leave one below 0.
    for (int c = 0; c < 3; ++c) p[c] = ByteOf(hsv.c[c]);
    return hsv;
}

void HsvScaleRun(uint8_t* px, int64_t n, const HsvScale& scale) {
    // With n = 10 and AVX2, the vector form does 8 pixels and this loop the last 2.
    for (int64_t i = HsvScaleRunVector(px, n, scale); i < n; ++i) ScaleHsvPixel(px + i * 4, scale);
}
