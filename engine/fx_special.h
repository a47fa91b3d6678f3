// Records of the special effects: Zoom, Rotate, Seamless, Border and Tilt.
#pragma once

#include <cstdint>

#include "record.h"

struct ZoomRecord {
    EffectRecord head;
    int32_t zoomInPercents;
    int32_t xOffset;  // shift of the zoomed picture, pixels
    int32_t yOffset;
    int32_t reserved;      // new records carry 1; not read
    int32_t antialiasing;  // 0: nearest pixel, else bilinear
};
static_assert(sizeof(ZoomRecord) == 32 && offsetof(ZoomRecord, antialiasing) == 7 * 4);

struct RotateRecord {
    EffectRecord head;
    int32_t angle;  // degrees
    int32_t scale;  // percent
    int32_t reserved;  // new records carry 1; not read
};
static_assert(sizeof(RotateRecord) == 24 && offsetof(RotateRecord, reserved) == 5 * 4);

struct SeamlessRecord {
    EffectRecord head;
    int32_t distribution;  // width of the blended edge bands
};
static_assert(sizeof(SeamlessRecord) == 16 && offsetof(SeamlessRecord, distribution) == 3 * 4);

struct BorderRecord {
    EffectRecord head;
    int32_t size;   // frame width, pixels
    int32_t color;  // a COLORREF: red in the low byte
    CompositeWords composite;
};
static_assert(sizeof(BorderRecord) == 36 && offsetof(BorderRecord, composite) == 5 * 4);

struct TiltRecord {
    EffectRecord head;
    int32_t xOffset;  // how far the last row moves sideways
    int32_t yOffset;  // how far the last column moves down
};
static_assert(sizeof(TiltRecord) == 20 && offsetof(TiltRecord, yOffset) == 4 * 4);
