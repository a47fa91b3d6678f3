// Records of the stroke generators: Lines, Points, Circles and Rectangles.
#pragma once

#include "record.h"

// Lines, Circles and Rectangles share one layout; words 5, 6 and 16 differ
// in meaning (length / maxRadius / width, angle / additionalValue / height,
// lock / filled / filled).
struct LinesRecord {
    EffectRecord head;
    int32_t variant;
    int32_t amount;
    int32_t length;
    int32_t angle;
    int32_t thickness;
    Rgb color;
    CompositeWords composite;
    int32_t fixedColors;
    int32_t lock;
    int32_t hardness;
    int32_t step;
};
static_assert(sizeof(LinesRecord) == 76 && offsetof(LinesRecord, step) == 18 * 4);

struct CirclesRecord {
    EffectRecord head;
    int32_t variant;
    int32_t amount;
    int32_t maxRadius;
    int32_t additionalValue;
    int32_t thickness;
    Rgb color;
    CompositeWords composite;
    int32_t fixedColors;
    int32_t filled;
    int32_t hardness;
    int32_t step;
};
static_assert(sizeof(CirclesRecord) == 76 && offsetof(CirclesRecord, filled) == 16 * 4);

struct RectanglesRecord {
    EffectRecord head;
    int32_t variant;
    int32_t amount;
    int32_t width;
    int32_t height;
    int32_t thickness;
    Rgb color;
    CompositeWords composite;
    int32_t fixedColors;
    int32_t filled;  // exactly 1 fills
    int32_t hardness;
    int32_t step;
};
static_assert(sizeof(RectanglesRecord) == 76 && offsetof(RectanglesRecord, composite) == 11 * 4);

struct PointsRecord {
    EffectRecord head;
    int32_t variant;
    int32_t amount;
    int32_t thickness;
    Rgb color;
    CompositeWords composite;
    int32_t fixedColors;
    int32_t hardness;
};
static_assert(sizeof(PointsRecord) == 60 && offsetof(PointsRecord, composite) == 9 * 4);
