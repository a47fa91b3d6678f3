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

#include "record.h"

constexpr int32_t kImageFileId = 40;
constexpr int32_t kFreehandLayerId = 47;
constexpr int32_t kPictureHeadBytes = 56;
constexpr int32_t kPicturePixelOffset = 40;  // the picture starts 16 + this into the record

// Head words of both picture records.
enum PictureWord : int {
    kPicSize = 0, kPicEffectId = 1, kPicDisabled = 2, kPicPixelOffset = 3, kPicTransparency = 4,
    kPicXOffset = 5, kPicYOffset = 6, kPicBlendCode = 7,
    kPicResize = 8,  // Image File; Freehand Layer: foreground
    kPicForeground = 8, kPicBackground = 9, kPicBrushSize = 10, kPicBrushHardness = 11,
    kPicBrushStep = 12, kPicPackedSize = 13,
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
EffectRecord* NewResampledPictureRecord(const EffectRecord& head, const uint8_t* src, int srcW,
                                        int srcH);

// Brings every picture record of g_effectList, disabled ones included, from
// g_pictureWidth x g_pictureHeight to the current canvas, then sets those two
// to the canvas size. For the Resample command: the render replaces only the
// enabled records it runs, so a disabled one would keep the old size. Called
// after the store has been reallocated and before the render, it makes the
// render's own replacement an identity. Records of another size are left
// as they are (the executor refuses them). Returns false when memory ran out
// ("Not enough memory." has been shown); the records not yet replaced stay.
bool ResizePictureRecords();
