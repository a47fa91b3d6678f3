// The freehand layer editor's drawing routines, headless: whole 32-bit pixels
// written into g_layerDibBits (rows g_imageStride apart), the square brush,
// the ellipse outline, the shapes of the tools and the flood fill. The round
// brush is the engine's own (brush.h), so a stroke painted here is the same
// bytes as the same stroke drawn by the engine. `wrap` is the seamless flag
// of the entry being edited: coordinates outside the picture are wrapped into
// it, otherwise skipped.
#pragma once

#include <cstddef>
#include <cstdint>

// A COLORREF (red in the low byte) as a pixel value (blue in byte 0, byte 3 0).
inline uint32_t PixelOfColorref(uint32_t c) {
    return (c >> 16 & 0xFFu) | (c & 0xFF00u) | (c & 0xFFu) << 16;
}

void PlotLayerPixel(bool wrap, int x, int y, uint32_t value);
// The pixel at (x, y) of the layer as a COLORREF; (x, y) inside the picture.
uint32_t GetLayerColor(int x, int y);

// A brushSize x brushSize square (g_brushThickness, 1..64) with its top-left
// corner at (x - size / 2, y - size / 2) in the drawing colour g_drawColor.
void StampSquare(bool wrap, int x, int y);
// The stepped line of square stamps (the walk of DrawLineWrap).
void SquareLine(bool wrap, int x0, int y0, int x1, int y1);

enum class BrushShape { Round, Square };
// One stamp of the brush shape at (x, y).
void StampBrush(BrushShape shape, bool wrap, int x, int y);
// The stepped line of the brush shape.
void BrushLine(BrushShape shape, bool wrap, int x0, int y0, int x1, int y1);
// The ellipse outline: the walk of FillEllipse, g_lineStepCount counting its
// steps (not reset here), the four points of every g_lineStep-th step stamped.
void EllipseOutline(BrushShape shape, bool wrap, int cx, int cy, int rx, int ry);
// Every pixel from the smaller to the larger x (the larger excluded) and the
// same for y set to value.
void FillLayerRect(bool wrap, int x0, int y0, int x1, int y1, uint32_t value);
// The end of the Line tool with Shift from p towards q: a line of length
// |dx| + |dy| in the direction rounded down to a multiple of 45 degrees.
void ConstrainLine(int px, int py, int qx, int qy, int& ex, int& ey);

// Fills the 4-connected area around (x, y) (inside the picture) whose pixels
// have the COLORREF colour of (x, y) with value, in bytes 0 to 2 of the
// colour and 0 in byte 3. Iterative: one bit a pixel marks the filled area
// and the pending spans live on a stack of at most maxSeeds entries; when it
// is full, the fill goes on by sweeps over the marked area until no pixel
// next to it is left. Returns the number of pixels filled.
constexpr size_t kFloodSeedLimit = 1 << 16;
int64_t FloodFillLayer(int x, int y, uint32_t value, size_t maxSeeds = kFloodSeedLimit);
