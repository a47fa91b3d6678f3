// Records of the buffer effects and Sprites. A buffer index is 0-based into
// g_buffers (buffer 1 of the user interface is index 0).
#pragma once

#include "descriptor.h"
#include "record.h"

// Move to Buffer and Exchange Buffer.
struct BufferIndexRecord {
    EffectRecord head;
    int32_t bufferIndex;
};
static_assert(sizeof(BufferIndexRecord) == 16);

struct ConnectBufferRecord {
    EffectRecord head;
    CompositeWords composite;
    int32_t bufferIndex;
    int32_t maskBuffer;  // 0 none, k >= 1 buffer index k - 1 as the mask
};
static_assert(sizeof(ConnectBufferRecord) == 36 && offsetof(ConnectBufferRecord, maskBuffer) == 8 * 4);

// The first words of Connect Buffer: Add to Buffer, and Connect Buffer in the
// plug-in's older layout without the mask buffer (always connected through
// the blend mode).
struct BufferCompositeRecord {
    EffectRecord head;
    CompositeWords composite;
    int32_t bufferIndex;
};
static_assert(sizeof(BufferCompositeRecord) == 32);

// The largest sprite edge of the Sprites panel (the larger canvas side - 1):
// a run never draws a larger one.
constexpr Limit kMostSpriteSize = kBigLess1;

struct SpritesRecord {
    EffectRecord head;
    int32_t variant;
    int32_t amount;
    int32_t spriteSize;
    int32_t transparency;
    int32_t xOffset;
    int32_t yOffset;
    int32_t fixedSize;
    int32_t blendCode;
    int32_t bufferIndex;
};
static_assert(sizeof(SpritesRecord) == 48 && offsetof(SpritesRecord, bufferIndex) == 11 * 4);
