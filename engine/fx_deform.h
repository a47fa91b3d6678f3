// Records of the deformations and the thin lines Scratch draws with.
//
// The resampling deformations (Twirl, Pinch, Sine Distortion, Distortion by
// Buffer, Waves, Kaleidoscope) copy the image into the layer and resample it
// bilinearly; the pixel-moving ones (Divider, Carpet, Offset, Flip, Glass,
// Voxel) move whole pixels or colour bytes; Scratch draws thin lines in
// colours taken from the image or a buffer. None of them composites.
#pragma once

#include <cstdint>

#include "record.h"

struct TwirlRecord {
    EffectRecord head;
    int32_t angle;    // twist at a cell's centre, in units of 1.5 degrees
    int32_t xAmount;  // cells across
    int32_t yAmount;  // cells down
    int32_t variant;
    int32_t lockAngle;  // non-zero: every cell twists by -angle, no draws
};
static_assert(sizeof(TwirlRecord) == 32 && offsetof(TwirlRecord, lockAngle) == 7 * 4);

struct PinchRecord {
    EffectRecord head;
    int32_t height;  // exponent in units of 1/360
    int32_t xAmount;
    int32_t yAmount;
    int32_t variant;
    int32_t lockHeight;  // non-zero: every cell uses height, no draws
};
static_assert(sizeof(PinchRecord) == 32 && offsetof(PinchRecord, lockHeight) == 7 * 4);

struct SineDistortionRecord {
    EffectRecord head;
    int32_t xAmplitude;
    int32_t yAmplitude;
    int32_t width;   // periods of the vertical wave across the width
    int32_t height;  // periods of the horizontal wave down the height
    int32_t xPhase;
    int32_t yPhase;
    int32_t wrapAround;  // 1: wrap, else clamp
};
static_assert(sizeof(SineDistortionRecord) == 40 && offsetof(SineDistortionRecord, wrapAround) == 9 * 4);

struct DistortionByBufferRecord {
    EffectRecord head;
    int32_t xAmplitude;
    int32_t yAmplitude;
    int32_t xTurbulence;
    int32_t yTurbulence;
    int32_t wrapAround;
    int32_t bufferIndex;  // the map
};
static_assert(sizeof(DistortionByBufferRecord) == 36 && offsetof(DistortionByBufferRecord, bufferIndex) == 8 * 4);

struct WavesRecord {
    EffectRecord head;
    int32_t amplitude;  // 1/32 pixel
    int32_t length;     // 1/256 radian per pixel of distance from the centre
    int32_t wrapAround;
    int32_t phase;  // degrees
};
static_assert(sizeof(WavesRecord) == 28 && offsetof(WavesRecord, phase) == 6 * 4);

struct KaleidoscopeRecord {
    EffectRecord head;
    int32_t xOffset;  // the source triangle's corner
    int32_t yOffset;
    int32_t zoomFactor;  // cells across and down
    int32_t faces;       // 0: 8 faces, else 12
};
static_assert(sizeof(KaleidoscopeRecord) == 28 && offsetof(KaleidoscopeRecord, faces) == 6 * 4);

struct DividerRecord {
    EffectRecord head;
    int32_t width;  // horizontal step minus 1
    int32_t height;
};
static_assert(sizeof(DividerRecord) == 20 && offsetof(DividerRecord, height) == 4 * 4);

struct CarpetRecord {
    EffectRecord head;
    int32_t xOffset;  // the mirrored quadrant's corner, minus 1
    int32_t yOffset;
};
static_assert(sizeof(CarpetRecord) == 20 && offsetof(CarpetRecord, yOffset) == 4 * 4);

struct OffsetRecord {
    EffectRecord head;
    int32_t xOffset;  // each pixel shows the one this many columns right
    int32_t yOffset;
};
static_assert(sizeof(OffsetRecord) == 20 && offsetof(OffsetRecord, yOffset) == 4 * 4);

struct FlipRecord {
    EffectRecord head;
    int32_t flipHorizontal;  // exactly 1: mirror left to right
    int32_t flipVertical;    // exactly 1: mirror top to bottom
};
static_assert(sizeof(FlipRecord) == 20 && offsetof(FlipRecord, flipVertical) == 4 * 4);

// The most smoothing passes of the Glass panel and the fullest Scratch: a run
// never goes beyond them.
constexpr int32_t kMostGlassPasses = 25;
constexpr int32_t kMostScratchFullness = 100;

struct GlassRecord {
    EffectRecord head;
    int32_t variant;
    int32_t distortion;  // range of the random displacement, pixels
    int32_t smoothness;  // passes over the displacement maps
};
static_assert(sizeof(GlassRecord) == 24 && offsetof(GlassRecord, smoothness) == 5 * 4);

struct VoxelRecord {
    EffectRecord head;
    int32_t height;  // divisor of the brightness sum
    int32_t useMap;  // non-zero: heights from the buffer
    int32_t bufferIndex;
};
static_assert(sizeof(VoxelRecord) == 24 && offsetof(VoxelRecord, bufferIndex) == 5 * 4);

struct ScratchRecord {
    EffectRecord head;
    int32_t variant;
    int32_t fullness;  // scratches per hundred pixels
    int32_t length;
    int32_t angle;          // degrees, added to the random direction
    int32_t gradientLines;  // non-zero: each scratch fades in from black
    int32_t mapSource;      // 0: the image before the effect, n: Buffer n (1-based)
    int32_t lockAngle;      // non-zero: no direction is drawn
};
static_assert(sizeof(ScratchRecord) == 40 && offsetof(ScratchRecord, lockAngle) == 9 * 4);

// Thin lines into g_image from (x0, y0) towards (x1, y1), end point
// excluded: |dx| + |dy| points stepped in 16.16 fixed point. The thin forms
// plot g_plotColor; the gradient forms ramp each channel from 0 towards the
// colour g_plotColor holds on entry and leave g_plotColor at the last point's
// colour. Wrap forms wrap into the canvas, clip forms skip what falls outside.
void DrawThinLineWrap(int x0, int y0, int x1, int y1);
void DrawThinLineClip(int x0, int y0, int x1, int y1);
void DrawGradientLineWrap(int x0, int y0, int x1, int y1);
void DrawGradientLineClip(int x0, int y0, int x1, int y1);
