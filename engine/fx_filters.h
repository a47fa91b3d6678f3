// Records of the filters: Blur, Gaussian Blur, Unsharp Mask, Motion Blur,
// Edge, Bump, Emboss, Maximum, Minimum and Median.
#pragma once

#include <cstdint>

#include "record.h"

// The largest pass counts, radius and distance of the filter panels: a run
// never goes beyond them.
constexpr int32_t kMostBlurPasses = 255;      // each of soft and hard
constexpr int32_t kMostGaussianRadius = 250;
constexpr int32_t kMostUnsharpPasses = 50;
constexpr int32_t kMostRankPasses = 25;       // Maximum and Minimum
constexpr int32_t kMostEmbossDistance = 128;

struct BlurRecord {
    EffectRecord head;
    int32_t softBlur;  // BlurPass passes
    int32_t hardBlur;  // HardBlurPass passes
};
static_assert(sizeof(BlurRecord) == 20 && offsetof(BlurRecord, hardBlur) == 4 * 4);

struct GaussianBlurRecord {
    EffectRecord head;
    int32_t radius;
    int32_t roughness;
    int32_t poorQuality;  // 1: the moving average
};
static_assert(sizeof(GaussianBlurRecord) == 24 && offsetof(GaussianBlurRecord, poorQuality) == 5 * 4);

struct UnsharpMaskRecord {
    EffectRecord head;
    int32_t amount;  // percent
    int32_t radius;  // BlurPass passes of the blurred copy
    int32_t threshold;
};
static_assert(sizeof(UnsharpMaskRecord) == 24 && offsetof(UnsharpMaskRecord, threshold) == 5 * 4);

struct MotionBlurRecord {
    EffectRecord head;
    int32_t length;  // half the number of samples
    int32_t angle;   // degrees; 0 blurs vertically
};
static_assert(sizeof(MotionBlurRecord) == 20 && offsetof(MotionBlurRecord, angle) == 4 * 4);

struct EdgeRecord {
    EffectRecord head;
    int32_t amount;  // factor amount x 0.1
    int32_t xOffset;  // distance of the compared pixel
    int32_t yOffset;
};
static_assert(sizeof(EdgeRecord) == 24 && offsetof(EdgeRecord, yOffset) == 5 * 4);

struct BumpRecord {
    EffectRecord head;
    int32_t brightness;
    int32_t contrast;
    int32_t depth;  // diagonal distance of the compared pixel
};
static_assert(sizeof(BumpRecord) == 24 && offsetof(BumpRecord, depth) == 5 * 4);

struct EmbossRecord {
    EffectRecord head;
    int32_t contrast;
    int32_t angle;      // light direction, degrees
    int32_t elevation;  // light elevation, degrees
    int32_t useMap;     // 0: height map from the image, else from a buffer
    int32_t distance;   // reach of the neighbourhood
    int32_t bufferIndex;
};
static_assert(sizeof(EmbossRecord) == 36 && offsetof(EmbossRecord, bufferIndex) == 8 * 4);

// Maximum and Minimum.
struct RankRecord {
    EffectRecord head;
    int32_t amount;  // passes
};
static_assert(sizeof(RankRecord) == 16 && offsetof(RankRecord, amount) == 3 * 4);
