#include "brush.h"

#include <cmath>
#include <limits>

#include "canvaswalk.h"
#include "composite.h"
#include "executor.h"
#include "fixmath.h"
#include "imagestore.h"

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

inline void PutColor(uint8_t* p) {
    p[0] = g_drawColor[2];
    p[1] = g_drawColor[1];
    p[2] = g_drawColor[0];
}

// Moves the three colour bytes of p toward the drawing colour by the mask
// value m (0 = all the way, 255 = not at all) through the lerp table.
inline void BlendColor(uint8_t* p, int m) {
    const uint8_t* row = g_lerpZero + m * 512;
    const uint8_t b = g_drawColor[2], g = g_drawColor[1], r = g_drawColor[0];
    p[0] = static_cast<uint8_t>(b + row[p[0] - b]);
    p[1] = static_cast<uint8_t>(g + row[p[1] - g]);
    p[2] = static_cast<uint8_t>(r + row[p[2] - r]);
}

template <bool Wrap>
void PlotBrush(int x, int y) {
    uint8_t* plane = g_drawTarget;
    const int w = g_canvasWidth, h = g_canvasHeight;
    if (!plane || w <= 0 || h <= 0) return;
    const int t = BrushRadius();
    if (t < 2) {
        const int px = Wrap ? WrapCoord(x, w) : ClipCoord(x, w);
        const int py = Wrap ? WrapCoord(y, h) : ClipCoord(y, h);
        if (px >= 0 && py >= 0) PutColor(PixelAt(plane, px, py));
        return;
    }
    const int side = 2 * t;
    int columns[2 * kMaxBrushRadius];
    for (int c = 0; c < side; ++c) {
        const int64_t v = int64_t(x) - t + c;
        columns[c] = Wrap ? WrapCoord(v, w) : ClipCoord(v, w);
    }
    for (int r = 0; r < side; ++r) {
        const int64_t v = int64_t(y) - t + r;
        const int py = Wrap ? WrapCoord(v, h) : ClipCoord(v, h);
        if (py < 0) continue;
        uint8_t* row = plane + g_rowOffsets[py];
        const uint8_t* mask = g_brushMask + r * side;
        for (int c = 0; c < side; ++c) {
            const int px = columns[c];
            if (Wrap || px >= 0) BlendColor(row + px * 4, mask[c]);
        }
    }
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

void SetBrushFromRecord(int32_t thickness, int32_t hardness) {
    g_brushThickness = thickness;
    g_brushHardness = static_cast<float>(hardness * 0.01);
}

