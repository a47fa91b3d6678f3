// Picture effects (Image File, Freehand Layer) and the engine's bilinear
// resampler.
//
// A picture record is a 56-byte head of 14 int32 words followed by a picture
// of the canvas it was made for (4 bytes a pixel, rows top-down). Running one
// copies the picture into the layer and composites it. After a Resample the
// render replaces each record it runs by one resampled to the new canvas; a
// batch run resamples into the layer on the fly and leaves the record alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue.h"
#include "record.h"

// The records: a 14-word head, then the picture. Both kinds share the head
// but for words 8 to 12.
struct ImageFileRecord {
    EffectRecord head;
    int32_t pixelOffset;  // the picture starts 16 + this (two low bits cleared) into the record
    CompositeWords composite;
    int32_t resize;
    int32_t reserved[4];
    int32_t packedSize;   // bytes of the packed picture in a style file, 0 when stored raw
};
struct FreehandLayerRecord {
    EffectRecord head;
    int32_t pixelOffset;
    CompositeWords composite;
    int32_t foreground;   // colours as COLORREF values, red in the low byte
    int32_t background;
    int32_t brushSize;
    int32_t brushHardness;
    int32_t brushStep;
    int32_t packedSize;
};
static_assert(sizeof(ImageFileRecord) == 56 && sizeof(FreehandLayerRecord) == 56);
static_assert(offsetof(ImageFileRecord, packedSize) == offsetof(FreehandLayerRecord, packedSize) &&
              offsetof(ImageFileRecord, composite) == offsetof(FreehandLayerRecord, composite));

constexpr int32_t kPictureHeadBytes = sizeof(ImageFileRecord);
constexpr int32_t kPicturePixelOffset = 40;  // the picture starts 16 + this into the record

// Head words of both picture records, for code that handles them as words.
enum PictureWord : int {
    kPicSize = 0,
    kPicPixelOffset = offsetof(ImageFileRecord, pixelOffset) / 4,
    kPicXOffset = offsetof(ImageFileRecord, composite.xOffset) / 4,
    kPicYOffset = offsetof(ImageFileRecord, composite.yOffset) / 4,
    kPicBrushSize = offsetof(FreehandLayerRecord, brushSize) / 4,
    kPicPackedSize = offsetof(ImageFileRecord, packedSize) / 4,
};

// 1 while the render that follows a Resample runs.
extern uint8_t g_canvasResized;
// The canvas size the pictures of the picture records were made at.
extern int32_t g_pictureWidth;
extern int32_t g_pictureHeight;
// 1 while a batch run executes the script.
extern uint8_t g_batchRunning;

inline bool IsPictureKind(int32_t effectId) {
    return effectId == kImageFileId || effectId == kFreehandLayerId;
}

// Bytes of a w x h picture, or 0 when the size is not a canvas size.
uint64_t PictureBytes(int64_t width, int64_t height);

// Where the record's picture starts (16 + pixelOffset with its two low bits
// cleared), or nullptr when a picture of the given bytes does not lie
// wholly inside the record.
const uint8_t* PicturePixels(const EffectRecord& record, uint64_t bytes);

// Resamples the srcW x srcH picture src into the dstW x dstH rectangle at
// (x, y) of the bufW x bufH buffer dst, clipped to the buffer. Writes bytes
// 0 to 2 of each covered pixel, never byte 3. Only the four neighbours of a
// position are read, whatever the scale.
void ResampleBilinear(int x, int y, int srcW, int srcH, int dstW, int dstH, int bufW, int bufH,
                      const uint8_t* src, uint8_t* dst);

// A zero-filled picture record of the current canvas: the head copied from
// head (its first 56 bytes), the size word set, the picture resampled from
// src of srcW x srcH. nullptr when memory runs out.
[[nodiscard]] EffectRecord* NewResampledPictureRecord(const EffectRecord& head, const uint8_t* src, int srcW,
                                        int srcH);

// Brings every picture record of g_effectList, disabled ones included, from
// g_pictureWidth x g_pictureHeight to the current canvas, then sets those two
// to the canvas size. For the Resample command: the render replaces only the
// enabled records it runs, so a disabled one would keep the old size. Called
// after the store has been reallocated and before the render, it makes the
// render's own replacement an identity. Records of another size are left
// as they are (the executor refuses them). Returns false when memory ran out
// ("Not enough memory." has been shown); then no record has changed.
[[nodiscard]] bool ResizePictureRecords();
