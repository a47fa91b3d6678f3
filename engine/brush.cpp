#include "brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "canvaswalk.h"
#include "composite.h"
#include "executor.h"
#include "fixmath.h"
#include "imagestore.h"
#include "parallel.h"

uint8_t* g_drawTarget = nullptr;
uint8_t g_drawColor[3] = {0, 0, 0};
int32_t g_brushThickness = 1;
float g_brushHardness = 0.5f;
int32_t g_lineStep = 1;
int32_t g_lineStepCount = 0;
uint8_t g_brushCoverage[4096];
uint8_t g_brushMask[128 * 128];
int32_t g_bezierCount = 0;
int32_t g_bezierControl[256][2];
float g_bezierX[256];
float g_bezierY[256];

namespace {

// One sample of the brush profile at distance d from the centre.
float BrushWeight(float d, float radius, float exponent) {
    if (d > radius) return 0.0f;
    const float p = static_cast<float>(std::pow(static_cast<double>(d) / radius, static_cast<double>(exponent)));
    return BrushKernel(p);
}

inline int WrapCoord(int64_t v, int n) { return static_cast<int>(WrapInto(v, n)); }
inline int ClipCoord(int64_t v, int n) { return static_cast<int>(ClipInto(v, n)); }

// Which build of the brush g_brushMask holds (BuildBrush and UseBrush set it).
uint64_t g_brushVersion = 0;
uint64_t g_brushBuilds = 0;

// The colour of a stamp in pixel byte order: blue, green, red.
struct StampColor {
    uint8_t b, g, r;
};

StampColor CurrentColor() { return {g_drawColor[2], g_drawColor[1], g_drawColor[0]}; }

inline void PutColor(uint8_t* p, StampColor c) {
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

// Moves the three colour bytes of p toward the colour by the mask value m
// (0 = all the way, 255 = not at all) through the lerp table.
inline void BlendColor(uint8_t* p, int m, StampColor c) {
    const uint8_t* row = g_lerpZero + m * 512;
    p[0] = static_cast<uint8_t>(c.b + row[p[0] - c.b]);
    p[1] = static_cast<uint8_t>(c.g + row[p[1] - c.g]);
    p[2] = static_cast<uint8_t>(c.r + row[p[2] - c.r]);
}

// The rows y0 .. y1 - 1 of one stamp of radius t at (x, y) in the plane:
// the 2t x 2t mask from its top row and left column, each coordinate wrapped
// into the canvas or the pixel skipped when it falls outside. Rows outside
// y0 .. y1 are left alone, so stamps drawn band by band give the same pixels
// as stamps drawn whole.
template <bool Wrap>
void StampRows(uint8_t* plane, int x, int y, int t, const uint8_t* mask, StampColor color, int y0, int y1) {
    const int w = g_canvasWidth, h = g_canvasHeight;
    if (t < 2) {
        const int px = Wrap ? WrapCoord(x, w) : ClipCoord(x, w);
        const int py = Wrap ? WrapCoord(y, h) : ClipCoord(y, h);
        if (px >= 0 && py >= y0 && py < y1) PutColor(PixelAt(plane, px, py), color);
        return;
    }
    const int side = 2 * t;
    const int64_t top = int64_t(y) - t;
    // Rows that are not wrapped: the ones inside the band, found at once.
    int64_t r0 = 0, r1 = side;
    const bool plain = !Wrap || (top >= 0 && top + side <= h);
    if (plain) {
        r0 = std::max<int64_t>(0, y0 - top);
        r1 = std::min<int64_t>(side, y1 - top);
        if (r0 >= r1) return;
    }
    int columns[2 * kMaxBrushRadius];
    for (int c = 0; c < side; ++c) {
        const int64_t v = int64_t(x) - t + c;
        columns[c] = Wrap ? WrapCoord(v, w) : ClipCoord(v, w);
    }
    for (int64_t r = r0; r < r1; ++r) {
        const int py = plain ? static_cast<int>(top + r) : WrapCoord(top + r, h);
        if (py < y0 || py >= y1) continue;
        uint8_t* row = plane + g_rowOffsets[py];
        const uint8_t* m = mask + r * side;
        for (int c = 0; c < side; ++c) {
            const int px = columns[c];
            if (Wrap || px >= 0) BlendColor(row + px * 4, m[c], color);
        }
    }
}

// The open batch: its stamps in drawing order and copies of the masks they
// use.
struct Stamp {
    int32_t x, y;
    uint16_t mask;  // index into masks
    bool wrap;
    StampColor color;
};
struct MaskCopy {
    uint64_t version;
    int32_t radius;
    std::vector<uint8_t> bytes;  // 2 radius x 2 radius (none below 2)
};
struct StampBatch {
    bool open = false;
    uint8_t* target = nullptr;
    std::vector<Stamp> stamps;
    // The rows each stamp may touch, first and past the last, so that a band
    // passes over the others at a glance: the whole range for a wrapped
    // stamp that crosses an edge.
    std::vector<int32_t> spans;
    std::vector<MaskCopy> masks;
    size_t lastMask = 0;  // where the next stamp looks first
};
StampBatch g_batch;

// A batch is drawn once it holds this many stamps or masks.
constexpr size_t kBatchStamps = size_t(1) << 20;
constexpr size_t kBatchMasks = 64;

void DrawBatch() {
    StampBatch& b = g_batch;
    if (!b.stamps.empty() && b.target && g_canvasWidth > 0 && g_canvasHeight > 0) {
        // About two bands a thread: every band walks the whole list.
        const int32_t h = g_canvasHeight;
        const int32_t rows = std::max(RowsPerBand(int64_t(g_canvasWidth) * 4), h / (2 * ParallelThreads()));
        ForEachBand(h, rows, [&](int32_t y0, int32_t y1) {
            const int32_t* span = b.spans.data();
            for (size_t k = 0; k < b.stamps.size(); ++k) {
                if (span[2 * k] >= y1 || span[2 * k + 1] <= y0) continue;
                const Stamp& s = b.stamps[k];
                const MaskCopy& m = b.masks[s.mask];
                if (s.wrap) StampRows<true>(b.target, s.x, s.y, m.radius, m.bytes.data(), s.color, y0, y1);
                else StampRows<false>(b.target, s.x, s.y, m.radius, m.bytes.data(), s.color, y0, y1);
            }
        });
    }
    b.stamps.clear();
    b.spans.clear();
    b.masks.clear();
}

// Records one stamp; false when the list cannot grow (no memory), after
// drawing what the batch held.
bool RecordStamp(int x, int y, bool wrap) {
    StampBatch& b = g_batch;
    if (b.target != g_drawTarget || b.stamps.size() >= kBatchStamps) {
        DrawBatch();
        b.target = g_drawTarget;
    }
    const int32_t t = BrushRadius();
    auto same = [&](const MaskCopy& m) { return m.version == g_brushVersion && m.radius == t; };
    try {
        size_t index = b.lastMask;
        if (index >= b.masks.size() || !same(b.masks[index]))
            index = static_cast<size_t>(std::find_if(b.masks.begin(), b.masks.end(), same) - b.masks.begin());
        if (index == b.masks.size()) {
            if (b.masks.size() >= kBatchMasks) {
                DrawBatch();
                index = 0;
            }
            const size_t bytes = t < 2 ? 0 : size_t(4) * t * t;
            b.masks.push_back({g_brushVersion, t, std::vector<uint8_t>(g_brushMask, g_brushMask + bytes)});
        }
        b.lastMask = index;
        // Rows y - t .. y + t - 1 (the row y alone below 2), or all of them.
        int64_t top = t < 2 ? y : int64_t(y) - t, bottom = t < 2 ? int64_t(y) + 1 : int64_t(y) + t;
        if (wrap && (top < 0 || bottom > g_canvasHeight)) top = INT32_MIN, bottom = INT32_MAX;
        b.spans.push_back(static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)));
        b.spans.push_back(static_cast<int32_t>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX)));
        b.stamps.push_back({x, y, static_cast<uint16_t>(index), wrap, CurrentColor()});
    } catch (const std::bad_alloc&) {
        DrawBatch();
        return false;
    }
    return true;
}

template <bool Wrap>
void PlotBrush(int x, int y) {
    uint8_t* plane = g_drawTarget;
    if (!plane || g_canvasWidth <= 0 || g_canvasHeight <= 0) return;
    if (g_batch.open && RecordStamp(x, y, Wrap)) return;
    StampRows<Wrap>(plane, x, y, BrushRadius(), g_brushMask, CurrentColor(), 0, g_canvasHeight);
}

template <bool Wrap>
void PlotImage(int x, int y) {
    const int w = g_canvasWidth, h = g_canvasHeight;
    if (!g_image || w <= 0 || h <= 0) return;
    const int px = Wrap ? WrapCoord(x, w) : ClipCoord(x, w);
    const int py = Wrap ? WrapCoord(y, h) : ClipCoord(y, h);
    if (px < 0 || py < 0) return;
    uint8_t* p = PixelAt(g_image, px, py);
    p[0] = static_cast<uint8_t>(g_plotColor.blue);
    p[1] = static_cast<uint8_t>(g_plotColor.green);
    p[2] = static_cast<uint8_t>(g_plotColor.red);
}

}  // namespace

float BrushKernel(float x) {
    const double v = x;
    if (v < -0.5) {
        const double s = 1.0 + v;
        return static_cast<float>(2.0 * (s * s));
    }
    if (v < 0.5) return static_cast<float>(1.0 - 2.0 * (v * v));
    const double s = 1.0 - v;
    return static_cast<float>(2.0 * (s * s));
}

void BuildBrush() {
    const int t = BrushRadius();
    // Hardness above 1 (or NaN) would give a negative exponent and infinite
    // weights; 1 is the hardest brush there is.
    float hardness = g_brushHardness;
    if (!(hardness <= 1.0f)) hardness = 1.0f;
    const float radius = static_cast<float>(t);
    const double soft = 1.0 - static_cast<double>(hardness);
    const float exponent = soft == 0.0 ? std::numeric_limits<float>::infinity()
                                       : static_cast<float>(0.5 / soft);

    float window[5];
    float sum = 0.0f;
    float d = 0.0f;
    for (int i = 0; i < 5; ++i) {
        d = static_cast<float>(std::fabs((i + 0.5) * 0.2 - 0.5));
        window[i] = BrushWeight(d, radius, exponent);
        sum = sum + window[i];
    }

    FillBytes(g_brushCoverage, 0, sizeof g_brushCoverage);
    for (int n = 0; n < 4096 && (d < radius || static_cast<double>(sum) > 0.00001); ++n) {
        const int k = n % 5;
        sum = sum - window[k];
        window[k] = BrushWeight(d, radius, exponent);
        double v = std::floor((static_cast<double>(sum) + static_cast<double>(window[k])) * 51.0 + 0.5);
        if (!(v >= 0.0)) v = 0.0;
        if (v > 255.0) v = 255.0;
        g_brushCoverage[n] = static_cast<uint8_t>(v);
        sum = sum + window[k];
        d = static_cast<float>(d + 0.2);
    }

    // The distance is kept in double precision; dist < T < 64 keeps the
    // coverage index below 321.
    const int side = 2 * t;
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            const double dist = std::sqrt(double((c - t) * (c - t) + (r - t) * (r - t)));
            int coverage = 0;
            if (dist < radius) coverage = g_brushCoverage[static_cast<int>(std::floor(dist * 5.0 + 0.5))];
            g_brushMask[r * side + c] = static_cast<uint8_t>(255 - coverage);
        }
    }
    g_brushVersion = ++g_brushBuilds;
}

SavedBrush SaveBrush() {
    const int32_t t = BrushRadius();
    return {g_brushThickness, g_brushVersion, std::vector<uint8_t>(g_brushMask, g_brushMask + size_t(4) * t * t)};
}

void UseBrush(const SavedBrush& brush) {
    g_brushThickness = brush.thickness;
    std::copy(brush.mask.begin(), brush.mask.end(), g_brushMask);
    g_brushVersion = brush.version;
}

void OpenStampBatch() {
    DrawBatch();
    // On one thread the stamps are drawn as they come: the same pixels
    // without the list.
    g_batch.open = ParallelThreads() > 1;
}

void CloseStampBatch() {
    DrawBatch();
    g_batch.open = false;
}

void ResetBrushState() {
    g_batch = StampBatch{};
    g_drawTarget = nullptr;
    FillBytes(g_drawColor, 0, sizeof g_drawColor);
    g_brushThickness = 1;
    g_brushHardness = 0.5f;
    g_lineStep = 1;
    g_lineStepCount = 0;
    FillBytes(g_brushCoverage, 0, sizeof g_brushCoverage);
    FillBytes(g_brushMask, 0, sizeof g_brushMask);
    // A build of its own for the cleared mask, so that no saved brush or
    // batched copy of an earlier one passes for it.
    g_brushVersion = ++g_brushBuilds;
    g_bezierCount = 0;
    FillBytes(g_bezierControl, 0, sizeof g_bezierControl);
    FillBytes(g_bezierX, 0, sizeof g_bezierX);
    FillBytes(g_bezierY, 0, sizeof g_bezierY);
}

void SetDrawColor(const Rgb& color) {
    g_drawColor[0] = static_cast<uint8_t>(color.red);
    g_drawColor[1] = static_cast<uint8_t>(color.green);
    g_drawColor[2] = static_cast<uint8_t>(color.blue);
}

void PlotBrushWrap(int x, int y) { PlotBrush<true>(x, y); }
void PlotBrushClip(int x, int y) { PlotBrush<false>(x, y); }

void DrawLineWrap(int x1, int y1, int x2, int y2) {
    WalkLine(x1, y1, x2, y2, [](int x, int y) { PlotBrush<true>(x, y); });
}
void DrawLineClip(int x1, int y1, int x2, int y2) {
    WalkLine(x1, y1, x2, y2, [](int x, int y) { PlotBrush<false>(x, y); });
}

void PlotImageWrap(int x, int y) { PlotImage<true>(x, y); }
void PlotImageClip(int x, int y) { PlotImage<false>(x, y); }

float Lerp(float t, float a, float b) {
    // Worked in double precision, rounded once to single on return.
    return static_cast<float>((1.0 - t) * a + static_cast<double>(t) * b);
}

float DeCasteljau(int coordinate, float t) {
    int32_t count = g_bezierCount;
    if (count > kMaxBezierPoints) count = kMaxBezierPoints;
    if (count < 1) return 0.0f;
    const int axis = coordinate == 0 ? 0 : 1;
    float w[kMaxBezierPoints];
    for (int k = 0; k < count; ++k) w[k] = static_cast<float>(g_bezierControl[k][axis]);
    for (int b = 0; b <= count - 2; ++b)
        for (int j = 0; j <= count - b - 2; ++j) w[j] = Lerp(t, w[j], w[j + 1]);
    return w[0];
}

void EvaluateBezier(int n, float* outX, float* outY) {
    if (n > kMaxBezierPoints) n = kMaxBezierPoints;
    for (int i = 0; i < n; ++i) {
        // n = 1 asks for t = 0 / 0: no usable point, NaN without the division.
        const float t = n == 1 ? std::numeric_limits<float>::quiet_NaN()
                               : static_cast<float>(double(i) / double(n - 1));
        outX[i] = DeCasteljau(0, t);
        outY[i] = DeCasteljau(1, t);
    }
}

void PlotBrushSeamless(int x, int y) {
    if (g_seamless == 1)
        PlotBrush<true>(x, y);
    else
        PlotBrush<false>(x, y);
}

void DrawLineSeamless(int x1, int y1, int x2, int y2) {
    if (g_seamless == 1)
        DrawLineWrap(x1, y1, x2, y2);
    else
        DrawLineClip(x1, y1, x2, y2);
}

BandPen::BandPen(uint8_t* target, int32_t y0, int32_t y1, const SavedBrush& brush, const Rgb& color, bool wrap)
    : target_(target), y0_(y0), y1_(y1), mask_(brush.mask.data()),
      radius_(BrushRadiusOf(brush)),
      color_{static_cast<uint8_t>(color.blue), static_cast<uint8_t>(color.green), static_cast<uint8_t>(color.red)},
      wrap_(wrap) {}

void BandPen::Plot(int x, int y) const {
    if (!target_ || g_canvasWidth <= 0 || g_canvasHeight <= 0) return;
    const StampColor c{color_[0], color_[1], color_[2]};
    if (wrap_) StampRows<true>(target_, x, y, radius_, mask_, c, y0_, y1_);
    else StampRows<false>(target_, x, y, radius_, mask_, c, y0_, y1_);
}

void BandPen::Line(int x1, int y1, int x2, int y2) {
    WalkLine(x1, y1, x2, y2, stepCount_, [this](int x, int y) { Plot(x, y); });
}

bool BandPen::Reaches(int64_t top, int64_t bottom) const {
    // The rows of the stamps: y - t .. y + t - 1, the row y alone below 2.
    const int64_t h = g_canvasHeight;
    int64_t lo = radius_ < 2 ? top : top - radius_, hi = radius_ < 2 ? bottom + 1 : bottom + radius_;
    if (wrap_) {
        if (hi - lo >= h) return true;
        const int64_t from = WrapInto(lo, h);
        hi = from + (hi - lo);
        lo = from;
        if (hi > h && hi - h > y0_) return true;  // the part wrapped onto the top rows
    }
    return lo < y1_ && hi > y0_;
}

void SetBrushFromRecord(int32_t thickness, int32_t hardness) {
    g_brushThickness = thickness;
    g_brushHardness = static_cast<float>(hardness * 0.01);
}

