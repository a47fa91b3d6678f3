/*
 * Fills ellipses by having WalkEllipse report the ends of each row pair and writing the pixels
 * between them. SpanTarget holds the plane, the wrap mode and the value. Span orders the two ends
 * and leaves out the far one, Run wraps or clips the row to the canvas, and Fill writes whole
 * 32-bit pixels through g_rowOffsets.
 */
#include "ellipse.h"

#include <cstring>

#include "canvaswalk.h"
#include "imagestore.h"

namespace {

struct SpanTarget {
    uint8_t* plane;
    bool wrap;
    uint32_t value;

    void Fill(int64_t y, int64_t x0, int64_t count) const {
        uint8_t* p = plane + g_rowOffsets[y] + x0 * 4;
        for (int64_t i = 0; i < count; ++i, p += 4) std::memcpy(p, &value, 4);
    }

    // The pixels lo .. hi of row y (hi >= lo).
    void Run(int64_t y, int64_t lo, int64_t hi) const {
        const int64_t w = g_canvasWidth, h = g_canvasHeight;
        if (wrap) {
            y = WrapInto(y, h);
            const int64_t n = hi - lo + 1;
            // A span at least one canvas width wide covers every column once wrapped, so the whole
            // row is filled a single time.
            if (n >= w) return Fill(y, 0, w);
            const int64_t x = WrapInto(lo, w);
            // The run is split at the right edge: with w = 10, x = 7 and n = 5, pixels 7..9 come
            // first, then 0..1.
            const int64_t first = x + n <= w ? n : w - x;
            Fill(y, x, first);
            if (first < n) Fill(y, 0, n - first);
        } else {
            if (y < 0 || y >= h || hi < 0 || lo >= w) return;
            if (lo < 0) lo = 0;
            if (hi >= w) hi = w - 1;
            Fill(y, lo, hi - lo + 1);
        }
    }

    // The span from x0 toward x1 on row y, x1 itself excluded.
    void Span(int64_t x0, int64_t y, int64_t x1) const {
        // The walk passes right = cx + n first, so this gives cx - n + 1 .. cx + n, and n = 0
        // gives nothing.
        if (x0 > x1) Run(y, x1 + 1, x0);
        else if (x0 < x1) Run(y, x0, x1 - 1);
    }
};

}  // namespace

void FillEllipse(uint8_t* plane, bool wrap, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value) {
    if (!plane || rx < 0 || ry < 0 || g_canvasWidth <= 0 || g_canvasHeight <= 0) return;
    const SpanTarget target{plane, wrap, value};
    WalkEllipse(cx, cy, rx, ry, [&](int64_t right, int64_t left, int64_t lower, int64_t upper) {
        // At k = 0 both rows are cy, so the centre row is written twice with the same value.
        target.Span(right, lower, left);
        target.Span(right, upper, left);
    });
}
