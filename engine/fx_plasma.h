// Records and shared state of the colour-field generators Noise, Blobs,
// Plasma and Sine Plasma.
#pragma once

#include <cstdint>

#include "record.h"

// The most smoothing passes of the Noise panel, the most a run makes.
constexpr int32_t kMostNoisePasses = 255;

struct NoiseRecord {
    EffectRecord head;
    int32_t variant;
    int32_t width;       // cell width, at most the canvas width
    int32_t height;      // cell height, at most the canvas height
    int32_t smoothness;  // smoothing passes over the layer
    Rgb color;
    CompositeWords composite;
    int32_t fixedColors;
};
static_assert(sizeof(NoiseRecord) == 60 && offsetof(NoiseRecord, fixedColors) == 14 * 4);

struct BlobsRecord {
    EffectRecord head;
    int32_t variant;
    int32_t amount;
    int32_t maximumRadius;    // bound of the random part of a blob's diameter
    int32_t additionalValue;  // added to every diameter
    Rgb color;
    CompositeWords composite;
    int32_t fixedColors;
};
static_assert(sizeof(BlobsRecord) == 60 && offsetof(BlobsRecord, color) == 7 * 4);

struct PlasmaRecord {
    EffectRecord head;
    int32_t variant;
    int32_t roughness;
    Rgb color;  // scales 0..512 of the cloud bytes (256 keeps them)
    CompositeWords composite;
    int32_t fixedColors;  // 0: random palette
};
static_assert(sizeof(PlasmaRecord) == 52 && offsetof(PlasmaRecord, composite) == 8 * 4);

struct SinePlasmaRecord {
    EffectRecord head;
    int32_t periodOfXSine;  // sine periods down the height
    int32_t periodOfYSine;  // cosine periods across the width
    int32_t xCoefficient;
    int32_t yCoefficient;
    Rgb color;
    CompositeWords composite;
};
static_assert(sizeof(SinePlasmaRecord) == 56 && offsetof(SinePlasmaRecord, composite) == 10 * 4);

// Plasma's palette: three 256-entry colour tables one after another (bytes
// 0, 1, 2), entry 768 always 0; and the running record's roughness.
extern uint8_t g_plasmaPalette[769];
extern int32_t g_roughness;
