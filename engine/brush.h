// Brushes and drawing primitives: one soft round brush (coverage table and
// square mask), the drawing colour, wrapping and clipping stamps, stepped
// lines, plain plots and Bezier evaluation. All state is global: callers set
// the target, thickness, hardness, step and colour, then plot.
#pragma once

#include <cstdint>
#include <vector>

#include "fixmath.h"
#include "record.h"

extern uint8_t* g_drawTarget;     // plane written by stamps and lines
extern uint8_t g_drawColor[3];    // red, green, blue (SetDrawColor only)
extern int32_t g_brushThickness;  // brush radius T, 1..64
extern float g_brushHardness;     // 0..1
extern int32_t g_lineStep;        // plot every g_lineStep-th point
extern int32_t g_lineStepCount;   // running point counter of the current line
extern uint8_t g_brushCoverage[4096];
extern uint8_t g_brushMask[128 * 128];  // 2T x 2T, rows 2T entries apart
extern int32_t g_bezierCount;
extern int32_t g_bezierControl[256][2];
extern float g_bezierX[256];
extern float g_bezierY[256];

constexpr int32_t kMaxBrushRadius = 64;
constexpr int32_t kMaxBezierPoints = 256;

void BuildBrush();
float BrushKernel(float x);
void SetDrawColor(const Rgb& color);
void PlotBrushWrap(int x, int y);
void PlotBrushClip(int x, int y);
void DrawLineWrap(int x1, int y1, int x2, int y2);
void DrawLineClip(int x1, int y1, int x2, int y2);
void PlotImageWrap(int x, int y);
void PlotImageClip(int x, int y);
void EvaluateBezier(int n, float* outX, float* outY);
float DeCasteljau(int coordinate, float t);  // coordinate 0 = x, 1 = y
float Lerp(float t, float a, float b);

// A brush thickness limited to 1..64, the radius of its stamps, so that a
// hand-made record never reaches past the 128 x 128 mask.
inline int32_t RadiusOfThickness(int32_t t) { return t < 1 ? 1 : (t > kMaxBrushRadius ? kMaxBrushRadius : t); }

// A built brush kept aside: its thickness and mask, made current again by
// UseBrush (the same stamps as building it again).
struct SavedBrush {
    int32_t thickness;
    uint64_t version;  // which build the mask came from
    std::vector<uint8_t> mask;
};
SavedBrush SaveBrush();
// The radius the stamps of a saved brush have.
inline int32_t BrushRadiusOf(const SavedBrush& brush) { return RadiusOfThickness(brush.thickness); }
void UseBrush(const SavedBrush& brush);

// Stamp batches. While a batch is open, the brush stamps (PlotBrushWrap,
// PlotBrushClip and the lines and outlines made of them) are recorded with
// the target, colour, radius and mask in force, and drawn when the batch
// holds many or is closed: over bands of rows, every band taking all the
// stamps in order and writing only its own rows, so that every pixel meets
// the same stamps in the same order as when they are drawn one by one.
// Nothing may read or write the target otherwise while a batch is open.
// Opening a batch draws what an earlier one left; closing draws the rest.
void OpenStampBatch();
void CloseStampBatch();

// The radius the stamps and BuildBrush use.
inline int32_t BrushRadius() { return RadiusOfThickness(g_brushThickness); }

// The points of the stepped line from (x1, y1) to (x2, y2), in drawing order:
// plot(x, y) for every g_lineStep-th point of the line starting with the
// first, then the end point once more, with the running point counter in
// stepCount (g_lineStepCount in the short form). DrawLineWrap and DrawLineClip are this
// walk with brush stamps.
template <class Plot>
void WalkLine(int x1, int y1, int x2, int y2, int32_t& stepCount, Plot&& plot) {
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    const int64_t ax = 2 * (dx < 0 ? -dx : dx), ay = 2 * (dy < 0 ? -dy : dy);
    const int64_t sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
    const int32_t step = g_lineStep;
    int32_t counter = AddWrapped(step, -1);
    int64_t x = x1, y = y1;
    // The major axis moves every point, the minor one when the error allows;
    // equal lengths are y-major.
    const bool xMajor = ax > ay;
    int64_t& major = xMajor ? x : y;
    int64_t& minor = xMajor ? y : x;
    const int64_t majorEnd = xMajor ? x2 : y2;
    const int64_t majorLength = xMajor ? ax : ay, minorLength = xMajor ? ay : ax;
    const int64_t majorStep = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
    int64_t e = minorLength - majorLength / 2;
    for (;;) {
        counter = StepCounterNext(counter);
        stepCount = counter;
        if (counter == step) {
            plot(static_cast<int>(x), static_cast<int>(y));
            counter = 0;
            stepCount = 0;
        }
        if (major == majorEnd) break;
        if (e >= 0) {
            minor += minorStep;
            e -= majorLength;
        }
        major += majorStep;
        e += minorLength;
    }
    plot(static_cast<int>(x), static_cast<int>(y));
}
template <class Plot>
void WalkLine(int x1, int y1, int x2, int y2, Plot&& plot) {
    WalkLine(x1, y1, x2, y2, g_lineStepCount, plot);
}

// The points of a circle outline of radius r around (cx, cy) in drawing
// order: the octant walk with its step counter (g_lineStepCount, starting at
// step - 1) across the whole outline, then the closing point just past the
// octant, plotted regardless of the counter; each position gives its eight
// mirror points. The error terms are 64-bit (r may exceed 46340).
template <class Plot>
void WalkCircleOutline(int cx, int cy, int32_t r, int32_t step, Plot&& plot) {
    int64_t x = 0, y = r;
    int64_t e = int64_t(r) * r, f = int64_t(r) * (int64_t(r) - 1);
    const auto eight = [&] {
        const int64_t px[8] = {cx + x, cx - x, cx + x, cx - x, cx - y, cx + y, cx - y, cx + y};
        const int64_t py[8] = {cy - y, cy - y, cy + y, cy + y, cy - x, cy - x, cy + x, cy + x};
        for (int i = 0; i < 8; ++i) plot(static_cast<int>(px[i]), static_cast<int>(py[i]));
    };
    g_lineStepCount = AddWrapped(step, -1);
    while (x <= y) {
        g_lineStepCount = StepCounterNext(g_lineStepCount);
        if (g_lineStepCount == step) {
            eight();
            g_lineStepCount = 0;
        }
        x += 1;
        e -= 2 * x;
        if (e <= f) {
            y -= 1;
            f -= 2 * y;
        }
    }
    x += 1;
    e -= 2 * x;
    if (e <= f) y -= 1;
    eight();
}

// Stamps and stepped lines confined to the rows y0 .. y1 - 1 of a target,
// with a saved brush and a colour of their own and a step counter of their
// own: what PlotBrushSeamless and DrawLineSeamless draw on those rows, with
// no global state read but g_lineStep and the canvas size, nor any written.
// Threads that each draw the same stamps in the same order with a pen of
// their own band give every pixel what the stamps drawn one by one give it.
class BandPen {
public:
    BandPen(uint8_t* target, int32_t y0, int32_t y1, const SavedBrush& brush, const Rgb& color, bool wrap);
    void Plot(int x, int y) const;
    void Line(int x1, int y1, int x2, int y2);
    // Whether a stamp at a row from top to bottom (inclusive) may touch the
    // band.
    bool Reaches(int64_t top, int64_t bottom) const;

private:
    uint8_t* target_;
    int32_t y0_, y1_;
    const uint8_t* mask_;
    int32_t radius_;
    uint8_t color_[3];  // blue, green, red
    bool wrap_;
    int32_t stepCount_ = 0;
};

// The stamp and the stepped line of the current entry: the wrap forms when
// g_seamless is 1, the clip forms otherwise.
void PlotBrushSeamless(int x, int y);
void DrawLineSeamless(int x1, int y1, int x2, int y2);

// The brush state of a program that has just started: no target, black,
// thickness 1, hardness 0.5, step 1, no brush built, no Bezier points, no
// stamp batch open (the stamps an open one holds are dropped, not drawn).
void ResetBrushState();

// g_brushThickness = thickness, g_brushHardness = hardness x 0.01 (stored as
// float); the caller sets g_lineStep where the kind has a step, then builds.
void SetBrushFromRecord(int32_t thickness, int32_t hardness);
