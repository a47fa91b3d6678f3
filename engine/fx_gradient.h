// Records of the regular figure generators Gradient Map and Pattern.
#pragma once

#include <cstdint>

#include "descriptor.h"
#include "record.h"

enum GradientForm : int32_t { kGradientSquare = 0, kGradientRadial = 1, kGradientHorizontal = 2, kGradientVertical = 3 };

struct GradientMapRecord {
    EffectRecord head;
    int32_t factor;  // ring width, fall-off radius, or bump width x 255 / side
    Rgb color;
    CompositeWords composite;
    int32_t form;    // GradientForm; other values draw nothing
};
static_assert(sizeof(GradientMapRecord) == 48 && offsetof(GradientMapRecord, form) == 11 * 4);

enum PatternKind : int32_t {
    kPatternCheckerboard = 0, kPatternBricks = 1, kPatternGrid = 2, kPatternHorizontalLines = 3,
    kPatternVerticalLines = 4, kPatternFilledCircles = 5,
};

// The most cells of Pattern across and down, in the clamps and on the panel.
constexpr Limit kPatternAmountMaxX = Canvas(Dim::Width, 4, 0);
constexpr Limit kPatternAmountMaxY = Canvas(Dim::Height, 4, 0);

struct PatternRecord {
    EffectRecord head;
    int32_t horizontalAmount;  // cells across, at most w / 4
    int32_t verticalAmount;    // cells down, at most h / 4
    int32_t thickness;
    int32_t pattern;           // PatternKind; other values draw nothing
    CompositeWords composite;
    int32_t hardness;
    int32_t step;              // line step; margin of the filled circles
    int32_t invert;            // exactly 1 inverts the layer
};
static_assert(sizeof(PatternRecord) == 56 && offsetof(PatternRecord, composite) == 7 * 4);
