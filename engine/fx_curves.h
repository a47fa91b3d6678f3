// Records of the curve generators (Splines, Worms, Fibers, Trees) and the
// geometry of one tree, which tests check on its own.
#pragma once

#include <cstdint>

#include "descriptor.h"
#include "record.h"

// The largest knots and quality of the Splines panel, the most levels and
// the pomp range of the Trees panel: a run never goes beyond them.
constexpr int32_t kMostKnots = 64;
constexpr int32_t kMostQuality = 255;
constexpr int32_t kMostTreeLevels = 10;
constexpr int32_t kLeastPomp = 1;
constexpr int32_t kMostPomp = 100;

struct SplinesRecord {
    EffectRecord head;
    int32_t variant;
    int32_t amount;
    int32_t knots;
    int32_t quality;
    int32_t maxLength;
    int32_t thickness;
    Rgb color;
    CompositeWords composite;
    int32_t fixedColors;
    int32_t hardness;
    int32_t step;
};
static_assert(sizeof(SplinesRecord) == 76 && offsetof(SplinesRecord, composite) == 12 * 4);

struct WormsRecord {
    EffectRecord head;
    int32_t variant;
    int32_t amount;
    int32_t maxLength;
    int32_t twirl;
    int32_t thickness;
    Rgb color;
    CompositeWords composite;
    int32_t fixedColors;
    int32_t hardness;
};
static_assert(sizeof(WormsRecord) == 68 && offsetof(WormsRecord, hardness) == 16 * 4);

// The bounds of Fibers' range and bend, in the clamps and on the panel.
constexpr Limit kFibersRangeMax = Canvas(Dim::Big, 2, 0);
constexpr Limit kFibersBendMax = Canvas(Dim::Big, 4, 0);

struct FibersRecord {
    EffectRecord head;
    int32_t variant;
    int32_t range;
    int32_t bend;
    int32_t spot;
    int32_t thickness;
    Rgb color;
    int32_t hardness;
    int32_t step;
    CompositeWords composite;
};
static_assert(sizeof(FibersRecord) == 68 && offsetof(FibersRecord, composite) == 13 * 4);

struct TreesRecord {
    EffectRecord head;
    int32_t variant;
    int32_t amount;
    int32_t size;
    int32_t branches;
    int32_t angle;
    int32_t thickness;
    Rgb color;
    CompositeWords composite;
    int32_t fixedColors;
    int32_t hardness;
    int32_t step;
    int32_t pomp;
};
static_assert(sizeof(TreesRecord) == 80 && offsetof(TreesRecord, pomp) == 19 * 4);

struct TreeBranch {
    int32_t x1, y1, x2, y2;
    int32_t angle;  // degrees
};
constexpr int kMaxTreeBranches = 2048;  // 10 levels: 2^11 - 1 branches

// Fills out[] with the trunk from (x, y) of length `size` at `angle` degrees
// and its forks for `levels` levels (at most 10), each level's length the
// previous one divided by `divisor` (at least 1) and truncated. Returns the
// number of branches.
int GrowTree(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t levels, float divisor,
             TreeBranch* out);
