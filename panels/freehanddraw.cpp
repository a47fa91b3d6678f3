/*
 * Draws into the layer bitmap g_layerDibBits of g_canvasWidth by g_canvasHeight pixels. Points
 * outside the picture either wrap around or are dropped. Square stamps, lines and ellipse outlines
 * are built on single-pixel plots in the colour g_drawColor; round shapes go to the brush
 * routines. FillLayerRect and FloodFillLayer write a given value. Ellipse outlines share the
 * g_lineStepCount counter with g_lineStep between calls, and ConstrainLine snaps a line's end to a
 * 45-degree multiple of the scaled direction.
 */
#include "freehanddraw.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "brush.h"
#include "canvaswalk.h"
#include "ellipse.h"
#include "fixmath.h"
#include "imagestore.h"

namespace {

uint32_t DrawColorPixel() {
    // g_drawColor[2] becomes the low byte and g_drawColor[0] bits 16 to 23, leaving the top byte
    // zero.
    return uint32_t(g_drawColor[2]) | uint32_t(g_drawColor[1]) << 8 | uint32_t(g_drawColor[0]) << 16;
}

uint32_t LoadPixel(int x, int y) {
    uint32_t v;
    std::memcpy(&v, PixelAt(g_layerDibBits, x, y), 4);
    return v;
}

}  // namespace

void PlotLayerPixel(bool wrap, int x, int y, uint32_t value) {
    // Without a bitmap or with an empty canvas, nothing is drawn.
    if (!g_layerDibBits || g_canvasWidth <= 0 || g_canvasHeight <= 0) return;
    int64_t px = x, py = y;
    if (wrap) {
        // Each coordinate is wrapped into the canvas separately.
        px = WrapInto(px, g_canvasWidth);
        py = WrapInto(py, g_canvasHeight);
    } else if (ClipInto(px, g_canvasWidth) < 0 || ClipInto(py, g_canvasHeight) < 0) {
        return;
    }
    std::memcpy(PixelAt(g_layerDibBits, static_cast<int>(px), static_cast<int>(py)), &value, 4);
}

uint32_t GetLayerColor(int x, int y) {
    // Exchanging bytes 0 and 2 turns a pixel into a COLORREF as well.
    return PixelOfColorref(LoadPixel(x, y));
}

void StampSquare(bool wrap, int x, int y) {
    const int size = BrushRadius();
    const uint32_t value = DrawColorPixel();
    // A square of BrushRadius() pixels on each side, starting size/2 up and left of the point.
    // Size 5 at x = 10 covers columns 8 to 12.
    const int64_t left = int64_t(x) - size / 2, top = int64_t(y) - size / 2;
    for (int64_t r = 0; r < size; ++r)
        for (int64_t c = 0; c < size; ++c)
            PlotLayerPixel(wrap, SaturateToInt32(left + c), SaturateToInt32(top + r), value);
}

void SquareLine(bool wrap, int x0, int y0, int x1, int y1) {
    // Stamps a whole square at every point of the walked line.
    WalkLine(x0, y0, x1, y1, [wrap](int x, int y) { StampSquare(wrap, x, y); });
}

void StampBrush(BrushShape shape, bool wrap, int x, int y) {
    if (shape == BrushShape::Square)
        StampSquare(wrap, x, y);
    else if (wrap)
        PlotBrushWrap(x, y);
    else
        PlotBrushClip(x, y);
}

void BrushLine(BrushShape shape, bool wrap, int x0, int y0, int x1, int y1) {
    if (shape == BrushShape::Square)
        SquareLine(wrap, x0, y0, x1, y1);
    else if (wrap)
        DrawLineWrap(x0, y0, x1, y1);
    else
        DrawLineClip(x0, y0, x1, y1);
}

void EllipseOutline(BrushShape shape, bool wrap, int cx, int cy, int rx, int ry) {
    if (rx < 0 || ry < 0) return;
    const int32_t step = g_lineStep;
    // Each walk point advances the shared counter. Only when it reaches g_lineStep are the four
    // mirrored points stamped and the counter reset. The counter is global, so it carries over
    // between calls.
    WalkEllipse(cx, cy, rx, ry, [&](int64_t right, int64_t left, int64_t lower, int64_t upper) {
        g_lineStepCount = StepCounterNext(g_lineStepCount);
        if (g_lineStepCount != step) return;
        const int r = SaturateToInt32(right), l = SaturateToInt32(left);
        const int lo = SaturateToInt32(lower), up = SaturateToInt32(upper);
        StampBrush(shape, wrap, r, lo);
        StampBrush(shape, wrap, l, lo);
        StampBrush(shape, wrap, r, up);
        StampBrush(shape, wrap, l, up);
        g_lineStepCount = 0;
    });
}

void FillLayerRect(bool wrap, int x0, int y0, int x1, int y1, uint32_t value) {
    const int64_t xa = std::min(x0, x1), xb = std::max(x0, x1);
    const int64_t ya = std::min(y0, y1), yb = std::max(y0, y1);
    // Without wrapping only the part inside the picture can change.
    const int64_t xs = wrap ? xa : std::max<int64_t>(xa, 0), xe = wrap ? xb : std::min<int64_t>(xb, g_canvasWidth);
    const int64_t ys = wrap ? ya : std::max<int64_t>(ya, 0), ye = wrap ? yb : std::min<int64_t>(yb, g_canvasHeight);
    // A wrapped rectangle wider than the picture covers it whole.
    const int64_t xEnd = std::min(xe, xs + g_canvasWidth), yEnd = std::min(ye, ys + g_canvasHeight);
    for (int64_t y = ys; y < yEnd; ++y)
        for (int64_t x = xs; x < xEnd; ++x) PlotLayerPixel(wrap, int(x), int(y), value);
}

void ConstrainLine(int px, int py, int qx, int qy, int& ex, int& ey) {
    // d is the sum of the horizontal and vertical distances, not the straight-line length.
    const int64_t d = llabs(int64_t(qx) - px) + llabs(int64_t(qy) - py);
    const int32_t deg = TruncToInt32(std::atan2(double(qy) - py, double(qx) - px) * 57.29746936176985 + 180);
    // Integer division snaps the value down to a multiple of 45 before it is turned into the angle
    // a.
    const double a = (deg / 45) * 45 * 0.01745277777777778;
    // The end lies d away from p, stepping by the cosine and sine of the snapped angle.
    ex = SaturateToInt32(px - int64_t(TruncToInt32(double(d) * std::cos(a))));
    ey = SaturateToInt32(py - int64_t(TruncToInt32(double(d) * std::sin(a))));
}

int64_t FloodFillLayer(int x, int y, uint32_t value, size_t maxSeeds) {
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    if (!g_layerDibBits || x < 0 || y < 0 || x >= w || y >= h) return 0;
    // Only the low 24 bits are compared, and the fill writes its value with the top byte cleared.
    const uint32_t target = LoadPixel(x, y) & 0xFFFFFFu;
    value &= 0xFFFFFFu;
    // One bit per pixel records what has been filled. This ends the fill even when the fill colour
    // equals the target.
    std::vector<uint64_t> marks(static_cast<size_t>((w * h + 63) / 64), 0);
    const auto marked = [&](int64_t px, int64_t py) {
        const uint64_t i = uint64_t(py * w + px);
        return (marks[i >> 6] >> (i & 63)) & 1;
    };
    // A pixel still to fill: the colour of the seed and not filled yet (the
    // fill colour may equal the seed's).
    const auto open = [&](int64_t px, int64_t py) {
        return !marked(px, py) && (LoadPixel(int(px), int(py)) & 0xFFFFFFu) == target;
    };
    struct Seed {
        int32_t x, y;
    };
    std::vector<Seed> stack;
    // The seed stack holds at most maxSeeds; seeds that do not fit set overflow instead of growing
    // it.
    stack.reserve(std::min<size_t>(maxSeeds, 1024));
    bool overflow = false;
    const auto push = [&](int64_t px, int64_t py) {
        if (stack.size() < maxSeeds)
            stack.push_back({int32_t(px), int32_t(py)});
        else
            overflow = true;
    };
    int64_t filled = 0;
    // Fills the run through (sx, sy) and queues one seed for every open run
    // above and below it.
    const auto fillRun = [&](int64_t sx, int64_t sy) {
        if (!open(sx, sy)) return;
        int64_t l = sx, r = sx;
        while (l > 0 && open(l - 1, sy)) --l;
        while (r + 1 < w && open(r + 1, sy)) ++r;
        for (int64_t i = l; i <= r; ++i) {
            const uint64_t bit = uint64_t(sy * w + i);
            marks[bit >> 6] |= uint64_t(1) << (bit & 63);
            std::memcpy(PixelAt(g_layerDibBits, int(i), int(sy)), &value, 4);
        }
        filled += r - l + 1;
        for (int64_t ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool inRun = false;
            for (int64_t i = l; i <= r; ++i) {
                const bool o = open(i, ny);
                // Only the first open pixel of each open span in the row above and below is
                // queued.
                if (o && !inRun) push(i, ny);
                inRun = o;
            }
        }
    };
    const auto drain = [&] {
        while (!stack.empty()) {
            const Seed s = stack.back();
            stack.pop_back();
            fillRun(s.x, s.y);
        }
    };
    push(x, y);
    drain();
    // Seeds dropped on a full stack: every open pixel next to the filled area
    // starts a run again, until a sweep finds none.
    while (overflow) {
        overflow = false;
        for (int64_t py = 0; py < h; ++py)
            for (int64_t px = 0; px < w; ++px) {
                if (!open(px, py)) continue;
                const bool touches = (px > 0 && marked(px - 1, py)) || (px + 1 < w && marked(px + 1, py)) ||
                                     (py > 0 && marked(px, py - 1)) || (py + 1 < h && marked(px, py + 1));
                if (!touches) continue;
                fillRun(px, py);
                drain();
            }
    }
    // The number of pixels filled; 0 when the start point lies outside the canvas or there is no
    // bitmap.
    return filled;
}
