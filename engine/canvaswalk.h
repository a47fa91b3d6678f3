// Walking the canvas: wrapping a coordinate into the canvas, and the shifted
// wrap-or-clip pixel loop that compositing, the shifter and the buffer
// effects share. Seamless entries (g_seamless == 1) wrap at the edges; the
// others skip what falls outside.
#pragma once

#include <cstdint>

#include "imagestore.h"
#include "parallel.h"

// v brought into 0 .. n - 1 by whole periods of n (a true modulo; n > 0).
inline int64_t WrapInto(int64_t v, int64_t n) {
    if (static_cast<uint64_t>(v) < static_cast<uint64_t>(n)) return v;
    v %= n;
    return v < 0 ? v + n : v;
}

// v when it lies inside 0 .. n - 1, else -1.
inline int64_t ClipInto(int64_t v, int64_t n) { return static_cast<uint64_t>(v) < static_cast<uint64_t>(n) ? v : -1; }

// The runs of destination row y of the walk below: run(y, sy, x, sx, n) for
// runs of n pixels whose sources sx .. sx + n - 1 of row sy are contiguous,
// at most two when wrapping (in column order), one when clipping, none when
// the row's source lies outside.
template <class Run>
void ShiftedRunsOfRow(int64_t y, int64_t dx, int64_t dy, bool wrap, Run&& run) {
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    int64_t sy = y + dy;
    if (sy < 0 || sy >= h) {
        if (!wrap) return;
        sy = WrapInto(sy, h);
    }
    if (wrap) {
        const int64_t sx0 = WrapInto(dx, w);
        run(y, sy, int64_t(0), sx0, w - sx0);
        if (sx0 > 0) run(y, sy, w - sx0, int64_t(0), sx0);
        return;
    }
    int64_t x0 = dx < 0 ? -dx : 0;
    const int64_t x1 = w - (dx > 0 ? dx : 0);
    if (x0 > w) x0 = w;
    if (x1 > x0) run(y, sy, x0, x0 + dx, x1 - x0);
}

// For every destination pixel (x, y) of the canvas whose source (x + dx,
// y + dy) lies inside the canvas, or is wrapped into it when wrap is set,
// calls run(y, sy, x, sx, n) for runs of n pixels whose sources sx .. sx + n
// - 1 of row sy are contiguous: at most two runs per row when wrapping, one
// when clipping.
template <class Run>
void ForEachShiftedRun(int64_t dx, int64_t dy, bool wrap, Run&& run) {
    if (g_canvasWidth <= 0 || g_canvasHeight <= 0) return;
    for (int64_t y = 0; y < g_canvasHeight; ++y) ShiftedRunsOfRow(y, dx, dy, wrap, run);
}

// The same walk with the rows split into bands over threads (parallel.h):
// run may write only destination row y and read nothing that another row's
// runs write. The runs of one row come in column order.
template <class Run>
void ForEachShiftedRunInBands(int64_t dx, int64_t dy, bool wrap, Run&& run) {
    if (g_canvasWidth <= 0 || g_canvasHeight <= 0) return;
    ForEachBand(g_canvasHeight, RowsPerBand(int64_t(g_canvasWidth) * 4), [&](int32_t begin, int32_t end) {
        for (int64_t y = begin; y < end; ++y) ShiftedRunsOfRow(y, dx, dy, wrap, run);
    });
}

// The image copied into the layer (FastCopy) in bands of rows.
inline void CopyImageToLayerInBands() {
    ForEachBand(g_canvasHeight, RowsPerBand(g_imageStride), [](int32_t y0, int32_t y1) {
        FastCopy(g_layer + g_rowOffsets[y0], g_image + g_rowOffsets[y0], size_t(y1 - y0) * size_t(g_imageStride));
    });
}
