// Runs of RGB/HSV conversions, several pixels at a time: the HSV effect's
// scaling and the Value and Color blend modes.
//
// The vector forms do the arithmetic of HsvColor::FromRgb and ToRgb
// operation for operation, in the same precisions and the same order: a
// division, product, sum or conversion of IEEE doubles and floats rounds the
// same in a vector lane as in a scalar register, and the truncations give
// the processor's integer indefinite (INT32_MIN) where TruncToInt32 does. So
// every byte equals the one the pixel-by-pixel conversion gives; the scalar
// form is that conversion itself, and the tests compare the forms.
#pragma once

#include <cstdint>

#include "composite.h"

// The HSV effect's record words: hue factor (180 = 1), saturation and value
// factors in percent.
struct HsvScale {
    int32_t hue, saturation, value;
};

// The products of the HSV effect, each stored as a float: the hue and
// saturation factors are the single-precision 1/180 and 0.01, the value
// factor the double 0.01.
constexpr double kHueFactor = 0.0055555557f, kSaturationFactor = 0.01f, kValueFactor = 0.01;

// One pixel through the HSV effect's conversion: bytes 0, 1, 2 of p become
// the components ToRgb leaves, limited to 0..255. Returns the conversion's
// state afterwards.
HsvColor ScaleHsvPixel(uint8_t* p, const HsvScale& scale);
// The same for the n pixels at px (4 bytes each, byte 3 kept).
void HsvScaleRun(uint8_t* px, int64_t n, const HsvScale& scale);
// The first pixels of such a run by the widest vector form (hsvrows_x86.cpp):
// returns how many, a multiple of its lane count (0 where the processor has
// no vector form); the rest is ScaleHsvPixel's.
int64_t HsvScaleRunVector(uint8_t* px, int64_t n, const HsvScale& scale);

// The Value (valueMode) or Color blend of the first pixels of a run of n
// source pixels onto n destination pixels, the source scaled by the opacity
// table of `opacity` (0..255), byte 3 of the destination kept; src and dst
// do not overlap. Returns how many it blended: a multiple of its lane count
// (0 where the processor has no vector form), the rest is the caller's.
int64_t HsvBlendRunVector(bool valueMode, int32_t opacity, const uint8_t* src, uint8_t* dst, int64_t n);

// FromRgb's hue and saturation of the first pixels of a run of n, by the
// widest vector form, into hue[] and saturation[]. Returns how many it
// converted (0 where the processor has no such form). The tests hold it
// against FromRgb on every colour.
int64_t HueAndSaturationVector(const uint8_t* px, int64_t n, float* hue, float* saturation);
