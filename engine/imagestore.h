// Image store and pixel routines.
//
// Every plane is one heap block of (width + 4) x (height + 4) pixels of four
// bytes (blue, green, red, unused), rows top-down without padding; the
// pixels occupy the first width x height x 4 bytes, the rest is a margin that
// belongs to the plane. AllocImageStore creates and replaces all planes at
// once and is the only writer of the canvas globals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "record.h"

constexpr int kMaxCanvasSide = 32768;
constexpr int kViewSide = 258;

extern uint8_t* g_image;        // the working image
extern uint8_t* g_layer;        // what generators draw into
extern uint8_t* g_scratch;      // second scratch plane
extern uint8_t* g_cachedImage;  // the image before the entry being edited
// Never destroyed, so the planes stay reachable until the process ends.
extern std::vector<uint8_t*>& g_buffers;
extern int32_t g_bufferCount;   // set by the shell before AllocImageStore

// A canvas-sized 32-bit top-down bitmap (the freehand editor draws into it).
extern uint8_t* g_layerDibBits;

extern int32_t g_canvasWidth;
extern int32_t g_canvasHeight;
extern int32_t g_imageStride;   // width x 4
extern int32_t g_pixelCount;    // width x height
extern int32_t g_imageBytes;    // width x height x 4
extern int32_t g_clearBytes;    // (width + 2) x (height + 2) x 4
extern int32_t g_rowOffsets[kMaxCanvasSide];

extern Rgb g_plotColor;  // plain plots and the view frames

// The plug-in's host picture: rows top-down and packed, in the planes' pixel
// layout, in a block of a plane's size for its width and height. Set by the
// plug-in, never by the program. A store of exactly that size starts from it
// (AllocImageStore, full runs); a store of any other size (a batch run inside
// the plug-in) never reads it.
extern const uint8_t* g_hostPicture;
extern int32_t g_hostPictureWidth;
extern int32_t g_hostPictureHeight;
bool HostPictureFitsCanvas();
// The image a full run starts from: the host picture when it fits the
// canvas, else black (also what an emptied script shows).
void ResetImageToStart();

// Upper limit, in bytes, of one whole image store (all planes and buffers)
// and of each other large block. Linux hands out address space freely, so
// "out of memory" is decided here: three quarters of the memory the system
// reports as available at the time of the call (physical memory where it
// reports none).
uint64_t MemoryBudget();
void SetMemoryBudget(uint64_t bytes);  // a fixed budget; 0 restores the default

// Bytes the system reports as available to new allocations without
// swapping (MemAvailable of /proc/meminfo); 0 when it reports none.
uint64_t AvailableMemory();
// Replaces that reading (tests); an empty function restores it.
void SetAvailableMemoryHook(std::function<uint64_t()> hook);
// MemAvailable of a /proc/meminfo text, in bytes; 0 when the line is missing
// or malformed.
uint64_t MemAvailableOf(std::string_view meminfo);

// Bytes of one plane of a width x height canvas, or 0 when the size is not
// allowed (side outside 1..32768, plane over 2^31 bytes).
uint64_t PlaneBytes(int64_t width, int64_t height);
// Brings a canvas size inside those limits with its aspect kept: when a side
// is above kMaxCanvasSide or a plane above its byte limit, the longer side
// becomes the largest that fits and the other follows in proportion
// (truncated, at least 1). Sides below 1 become 1. Returns true when the
// size changed. The memory budget is not looked at: AllocImageStore still
// refuses a store that would not fit in it.
bool FitToStoreLimits(int32_t& width, int32_t& height);

// Replaces the whole store by one of width x height with g_bufferCount
// buffers, all black (image and cached image start from the host picture
// when it has that size). Returns true when memory ran out: "Not enough memory."
// is shown and the previous store stays as it was.
[[nodiscard]] bool AllocImageStore(int32_t width, int32_t height);
// Frees every plane (program exit).
void FreeImageStore();
// Exchanges the pixels of two planes of the store of one size by exchanging
// the pointers; their margins (the bytes past g_imageBytes) stay with their
// pointers' old planes, copied across. False, with nothing changed, when
// either is no plane of the store or their sizes differ.
bool ExchangePlanePixels(uint8_t*& a, uint8_t*& b);

void FillBytes(void* dst, uint8_t value, size_t n);
void FastCopy(void* dst, const void* src, size_t n);

// Nearest-neighbour stretch of a srcW x srcH picture into the dstW x dstH
// rectangle at (x, y) of a bufW x bufH buffer, clipped to the buffer.
void StretchCopy32(int x, int y, int srcW, int srcH, int dstW, int dstH, int bufW, int bufH,
                   const uint32_t* src, uint32_t* dst);
// size x size square of (c0, c1, c2, 0) in a 258-wide buffer, wrapping past 257.
void PlotViewSquare(int x, int y, int c0, int c1, int c2, int size, uint32_t* buffer);
// Line of view squares in g_plotColor; the end point is not drawn.
void DrawViewLine(int x0, int y0, int x1, int y1, int8_t size, uint32_t* buffer);

int32_t GetPixelWrap(int x, int y, const uint8_t* plane);
int32_t GetPixelClamp(int x, int y, const uint8_t* plane);
void CopyPixelOrBlack(int sx, int sy, int dx, int dy, const uint8_t* src, uint8_t* dst);
void PutLayerPixel(int x, int y, uint32_t value);

// The buffer with this 0-based index, or nullptr when there is none.
inline uint8_t* BufferAt(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(g_buffers.size())) return nullptr;
    return g_buffers[static_cast<size_t>(index)];
}

// Address of pixel (x, y) of a plane of the current canvas.
inline uint8_t* PixelAt(uint8_t* plane, int x, int y) {
    return plane + g_rowOffsets[y] + static_cast<ptrdiff_t>(x) * 4;
}
inline const uint8_t* PixelAt(const uint8_t* plane, int x, int y) {
    return plane + g_rowOffsets[y] + static_cast<ptrdiff_t>(x) * 4;
}
