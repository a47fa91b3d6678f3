// Records of the colour adjustments. Percentages are of the unchanged value
// (100 changes nothing where a kind has one).
#pragma once

#include "record.h"

struct GammaRecord {
    EffectRecord head;
    int32_t gammaPercent;
};
static_assert(sizeof(GammaRecord) == 16);

struct BrightnessRecord {
    EffectRecord head;
    int32_t redPercent;
    int32_t greenPercent;
    int32_t bluePercent;
};
static_assert(sizeof(BrightnessRecord) == 24);

// The most smoothing passes of the Threshold panel, the most a run makes.
constexpr int32_t kMostThresholdPasses = 255;

struct ThresholdRecord {
    EffectRecord head;
    int32_t minimum;
    int32_t maximum;
    int32_t smooth;
};
static_assert(sizeof(ThresholdRecord) == 24);

struct ContrastRecord {
    EffectRecord head;
    int32_t contrastPercent;
};
static_assert(sizeof(ContrastRecord) == 16);

struct ColorizeRecord {
    EffectRecord head;
    Rgb color;  // 256 keeps a channel's brightness
};
static_assert(sizeof(ColorizeRecord) == 24);

struct ShifterRecord {
    EffectRecord head;
    int32_t xRedShift;
    int32_t yRedShift;
    int32_t xGreenShift;
    int32_t yGreenShift;
    int32_t xBlueShift;
    int32_t yBlueShift;
};
static_assert(sizeof(ShifterRecord) == 36);

struct HsvRecord {
    EffectRecord head;
    int32_t hue;
    int32_t saturation;
    int32_t value;
};
static_assert(sizeof(HsvRecord) == 24);
