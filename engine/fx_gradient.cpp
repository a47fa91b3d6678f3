// Regular figures without random numbers: Gradient Map (square rings, a
// radial fall-off, or a sine bump across or down the canvas, scaled by a
// colour) and Pattern (white figures drawn with the soft brush or filled
// ellipses, optionally inverted).
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "brush.h"
#include "catalogue.h"
#include "composite.h"
#include "ellipse.h"
#include "fixmath.h"
#include "fx_gradient.h"
#include "imagestore.h"
#include "kinds.h"
#include "parallel.h"

namespace {

constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------- Gradient Map

// The colour bytes of a value scaled by the record's colour: (value x word)
// / 256, truncated, the low 8 bits stored.
struct ScaledColor {
    uint8_t b, g, r;
};
inline ScaledColor ScaleInt(int64_t value, const Rgb& c) {
    return {static_cast<uint8_t>(SaturateToInt32(value * c.blue / 256)),
            static_cast<uint8_t>(SaturateToInt32(value * c.green / 256)),
            static_cast<uint8_t>(SaturateToInt32(value * c.red / 256))};
}
inline void Put(uint8_t* p, ScaledColor c) {
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

// Square rings. The rows pass gives row i (and row h - 1 - i) the value of
// ring i on columns i .. w - 1 - i; the columns pass then gives column j (and
// w - 1 - j) the value of ring j on rows j .. h - 1 - j. Each row and each
// column is written by one ring only, so a row of the picture is its rows-
// pass write followed by its columns-pass writes: rows can be drawn in any
// order with the picture of the two whole passes.
struct SquareRings {
    std::vector<ScaledColor> ring;  // colour of ring i, for 2i < min(w, h)

    SquareRings(int32_t factor, const Rgb& c) {
        const int64_t side = g_canvasWidth < g_canvasHeight ? g_canvasWidth : g_canvasHeight;
        // 255 / factor is a floating-point quotient (the default factor is
        // half the canvas: 255 / 64 = 3.984375 per ring on 256 pixels).
        const double inc = static_cast<float>(255 / (factor * 0.5));
        double v = 0;
        for (int64_t i = 0; 2 * i < side; ++i) {
            ring.push_back({static_cast<uint8_t>(TruncToInt32(c.blue * v / 256)),
                            static_cast<uint8_t>(TruncToInt32(c.green * v / 256)),
                            static_cast<uint8_t>(TruncToInt32(c.red * v / 256))});
            v = v + inc;
            if (v > 255) v = 255;
        }
    }

    void Row(int32_t y) const {
        const int64_t w = g_canvasWidth, h = g_canvasHeight, rings = static_cast<int64_t>(ring.size());
        uint8_t* row = g_layer + g_rowOffsets[y];
        const int64_t i = y < rings ? y : (h - 1 - y < rings ? h - 1 - y : -1);
        if (i >= 0)
            for (int64_t x = i; x < w - i; ++x) Put(row + x * 4, ring[static_cast<size_t>(i)]);
        for (int64_t j = 0; j < rings && j <= y && y < h - j; ++j) {
            Put(row + j * 4, ring[static_cast<size_t>(j)]);
            Put(row + (w - 1 - j) * 4, ring[static_cast<size_t>(j)]);
        }
    }
};

void RadialRow(int32_t y, int32_t factor, const Rgb& c) {
    const int64_t w = g_canvasWidth, dy = int64_t(y) - g_canvasHeight / 2;
    uint8_t* p = g_layer + g_rowOffsets[y];
    for (int64_t x = 0; x < w; ++x, p += 4) {
        const int64_t dx = x - w / 2;
        int32_t a = TruncToInt32(std::sqrt(static_cast<double>(dx * dx + dy * dy)) * 256 / factor);
        a = ClampInt(a, 0, 255);
        Put(p, ScaleInt(255 - a, c));
    }
}

// The sine bump across n pixels: a for each position 0 .. n - 1.
std::vector<int32_t> BumpProfile(int32_t n, int32_t factor) {
    std::vector<int32_t> a(static_cast<size_t>(n), 0);
    // 255 / factor in floating point; a factor of 0 makes it infinite and
    // the bump empty.
    const int32_t p = factor == 0 ? 0 : TruncToInt32(n / (255.0 / factor));
    if (p == 0) return a;
    const int64_t s = (int64_t(n) - p) / 2;
    for (int64_t x = 0; x < n; ++x)
        if (s <= x && x <= s + p) a[static_cast<size_t>(x)] = TruncToInt32(std::sin(static_cast<double>(x - s) * kPi / p) * 255);
    return a;
}

void RunGradientMap(EffectRecord& record) {
    GradientMapRecord& r = RecordAs<GradientMapRecord>(record);
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    const int32_t big = w > h ? w : h;
    // The factor's clamp follows the form, so the table cannot hold it:
    // rings and the radial fall-off only, written back like the others.
    if (static_cast<uint32_t>(r.form) < 2 && static_cast<uint32_t>(r.factor) > static_cast<uint32_t>(big - 1))
        r.factor = big - 1;
    LoadComposite(r.composite);
    ClearLayer();
    // Rings and the fall-off divide by the factor; 0 (hand-made records)
    // counts as 1, which draws what an infinite quotient would.
    const bool divides = r.form == kGradientSquare || r.form == kGradientRadial;
    const int32_t factor = r.factor == 0 && divides ? 1 : r.factor;
    // Every form draws each row from its own inputs: rows are split over
    // threads.
    const int32_t perBand = RowsPerBand(g_imageStride);
    switch (r.form) {
        case kGradientSquare: {
            const SquareRings rings(factor, r.color);
            ForEachBand(h, perBand, [&](int32_t y0, int32_t y1) {
                for (int32_t y = y0; y < y1; ++y) rings.Row(y);
            });
            break;
        }
        case kGradientRadial:
            ForEachBand(h, perBand, [&](int32_t y0, int32_t y1) {
                for (int32_t y = y0; y < y1; ++y) RadialRow(y, factor, r.color);
            });
            break;
        case kGradientHorizontal: {
            const std::vector<int32_t> a = BumpProfile(w, factor);
            std::vector<ScaledColor> row(static_cast<size_t>(w));
            for (int32_t x = 0; x < w; ++x) row[static_cast<size_t>(x)] = ScaleInt(a[static_cast<size_t>(x)], r.color);
            ForEachBand(h, perBand, [&](int32_t y0, int32_t y1) {
                for (int32_t y = y0; y < y1; ++y) {
                    uint8_t* p = g_layer + g_rowOffsets[y];
                    for (int32_t x = 0; x < w; ++x, p += 4) Put(p, row[static_cast<size_t>(x)]);
                }
            });
            break;
        }
        case kGradientVertical: {
            const std::vector<int32_t> a = BumpProfile(h, factor);
            ForEachBand(h, perBand, [&](int32_t y0, int32_t y1) {
                for (int32_t y = y0; y < y1; ++y) {
                    const ScaledColor c = ScaleInt(a[static_cast<size_t>(y)], r.color);
                    uint8_t* p = g_layer + g_rowOffsets[y];
                    for (int32_t x = 0; x < w; ++x, p += 4) Put(p, c);
                }
            });
            break;
        }
        default:
            break;  // no form: the empty layer is composited
    }
    CompositeLayer(g_layer);
}

// ---------------------------------------------------------------- Pattern

inline int32_t Trunc(double v) { return TruncToInt32(v); }

// The last pixel of a stripe or square of `half` pixels from f on a side of n:
// trunc(f + half - 1), or the last pixel n - 1 once that reaches n - 2.
inline int32_t FigureEnd(float f, float half, int32_t n) {
    const double e = static_cast<double>(f) + half - 1;
    return e < n - 2 ? Trunc(e) : n - 1;
}

// side / amount in floating point; a side (at least 1) over 0 cells is
// infinite, without dividing by zero.
inline double CellQuotient(int32_t side, int32_t amount) {
    return amount == 0 ? std::numeric_limits<double>::infinity() : static_cast<double>(side) / amount;
}

struct PatternCells {
    int32_t w, h, across, down;
    float cellW, halfW, cellH, halfH;
};

void Checkerboard(const PatternCells& c) {
    const int32_t w = c.w, h = c.h;
    if (h - 1 <= 0) return;
    float yf = 0;
    bool shifted = false;
    do {
        const double sum = static_cast<double>(yf) + c.halfH;
        const double last = std::floor(sum);
        const int32_t yEnd = last >= h - 1 ? h : Trunc(last);
        const float start = shifted ? c.halfW : 0.0f;
        for (int32_t y = Trunc(yf); y < yEnd; ++y) {
            float xf = start;
            while (w - 1 > xf) {
                DrawLineWrap(Trunc(xf), y, FigureEnd(xf, c.halfW, w), y);
                xf = static_cast<float>(static_cast<double>(xf) + static_cast<float>(2 * c.halfW));
            }
        }
        yf = static_cast<float>(sum);
        shifted = !shifted;
    } while (h - 1 > yf);
}

void Bricks(const PatternCells& c) {
    const int32_t w = c.w, h = c.h;
    if (c.across == 0 || c.down == 0) return;  // integer quotients of 0 cells
    const int32_t rowH = h / (2 * c.down);
    const double rowStep = static_cast<double>(h) / (2 * c.down);
    const double brickW = static_cast<double>(w) / c.across;
    const int32_t limitX = w - (w / c.across) / 2;
    float yf = 0;
    bool shifted = false;
    do {
        float xf = shifted ? static_cast<float>(brickW * 0.5) : 0.0f;
        if (limitX >= xf) {
            const int32_t y1 = Trunc(yf);
            do {
                // A joint from this row's top line down to the next one's.
                DrawLineWrap(Trunc(xf), y1, Trunc(xf), Trunc(rowStep + yf));
                xf = static_cast<float>(brickW + xf);
            } while (limitX >= xf);
        }
        DrawLineWrap(0, Trunc(yf), w, Trunc(yf));
        yf = static_cast<float>(rowStep + yf);
        shifted = !shifted;
    } while (h - rowH >= yf);
}

void Grid(const PatternCells& c) {
    const int32_t w = c.w, h = c.h;
    if (c.across == 0 || c.down == 0) return;  // integer quotients of 0 cells
    const int32_t limitX = w - w / c.across, limitY = h - h / c.down;
    for (float xf = 0; limitX >= xf; xf = static_cast<float>(static_cast<double>(w) / c.across + xf))
        DrawLineWrap(Trunc(xf), 0, Trunc(xf), h);
    for (float yf = 0; limitY >= yf; yf = static_cast<float>(static_cast<double>(h) / c.down + yf))
        DrawLineWrap(0, Trunc(yf), w, Trunc(yf));
}

// Stripes of halfH rows, one row short of their half period: the end row is
// excluded (Vertical Lines include their end column), and row h - 1 is never
// drawn.
void HorizontalLines(const PatternCells& c) {
    const int32_t w = c.w, h = c.h;
    if (h - 1 <= 0) return;
    float yf = 0;
    do {
        const int32_t yEnd = FigureEnd(yf, c.halfH, h);
        for (int32_t y = Trunc(yf); y < yEnd; ++y) DrawLineWrap(0, y, w, y);
        yf = static_cast<float>(static_cast<double>(c.halfH) + c.halfH + yf);
    } while (h - 1 > yf);
}

void VerticalLines(const PatternCells& c) {
    const int32_t w = c.w, h = c.h;
    if (w - 1 <= 0) return;
    float xf = 0;
    do {
        const int32_t xEnd = FigureEnd(xf, c.halfW, w);
        for (int32_t y = 0; y < h; ++y) DrawLineWrap(Trunc(xf), y, xEnd, y);
        xf = static_cast<float>(static_cast<double>(c.halfW) + c.halfW + xf);
    } while (w - 1 > xf);
}

void FilledCircles(const PatternCells& c, int32_t step) {
    const double margin = static_cast<uint32_t>(step);
    const double rx = c.cellW * 0.5 - margin, ry = c.cellH * 0.5 - margin;
    if (rx <= 0 || ry <= 0) return;
    const bool wrap = g_seamless == 1;
    for (float yf = static_cast<float>(c.cellH * 0.5); yf < c.h; yf = static_cast<float>(static_cast<double>(yf) + c.cellH)) {
        const int32_t cy = Trunc(yf);
        for (float xf = static_cast<float>(c.cellW * 0.5); xf < c.w; xf = static_cast<float>(static_cast<double>(xf) + c.cellW))
            FillEllipse(g_layer, wrap, Trunc(xf), cy, Trunc(rx), Trunc(ry), 0xFFFFFFFFu);
    }
}

void RunPattern(EffectRecord& record) {
    const PatternRecord& r = RecordAs<PatternRecord>(record);
    LoadComposite(r.composite);
    // The brush radius and hardness are limited to 1..64 and at most 1 by
    // the brush itself.
    SetBrushFromRecord(r.thickness, r.hardness);
    g_lineStep = r.step;
    BuildBrush();
    SetDrawColor({255, 255, 255});
    ClearLayer();
    PatternCells c;
    c.w = g_canvasWidth;
    c.h = g_canvasHeight;
    // An amount of 0 (canvases below 4 pixels, or hand-made records) makes
    // the cell sizes infinite: the figures that divide in floating point draw
    // what those quotients give, Bricks and Grid draw nothing.
    c.across = r.horizontalAmount;
    c.down = r.verticalAmount;
    c.cellW = static_cast<float>(CellQuotient(c.w, c.across));
    c.halfW = static_cast<float>(CellQuotient(c.w, c.across) * 0.5);
    c.cellH = static_cast<float>(CellQuotient(c.h, c.down));
    c.halfH = static_cast<float>(CellQuotient(c.h, c.down) * 0.5);
    switch (r.pattern) {
        case kPatternCheckerboard: Checkerboard(c); break;
        case kPatternBricks: Bricks(c); break;
        case kPatternGrid: Grid(c); break;
        case kPatternHorizontalLines: HorizontalLines(c); break;
        case kPatternVerticalLines: VerticalLines(c); break;
        case kPatternFilledCircles: FilledCircles(c, r.step); break;
        default: break;
    }
    if (r.invert == 1)
        for (int32_t i = 0; i < g_imageBytes; ++i) g_layer[i] = static_cast<uint8_t>(~g_layer[i]);
    CompositeLayer(g_layer);
}

// ---------------------------------------------------------------- tables

constexpr WordDesc kGradientMapWords[] = {
    VE_WORD(GradientMapRecord, factor, 128),  // clamped by the kernel, by form
    VE_RGB_WORDS(GradientMapRecord, color, 255, 255, 255),
    VE_COMPOSITE_WORDS(GradientMapRecord, composite, kBlendMultiply),
    VE_WORD(GradientMapRecord, form, kGradientSquare),
};

constexpr WordDesc kPatternWords[] = {
    VE_WORD(PatternRecord, horizontalAmount, 4, ClampAtMostUnsigned(kPatternAmountMaxX)),
    VE_WORD(PatternRecord, verticalAmount, 4, ClampAtMostUnsigned(kPatternAmountMaxY)),
    VE_WORD(PatternRecord, thickness, 1),
    VE_WORD(PatternRecord, pattern, kPatternCheckerboard),
    VE_COMPOSITE_WORDS(PatternRecord, composite, kBlendAdd),
    VE_WORD(PatternRecord, hardness, 50),
    VE_WORD(PatternRecord, step, 1),
    VE_WORD(PatternRecord, invert, 0),
};

constexpr KindDesc kGradientKinds[] = {
    Kind<GradientMapRecord, kGradientMapWords>(kGradientMapId, RunGradientMap),
    Kind<PatternRecord, kPatternWords>(kPatternId, RunPattern),
};

}  // namespace

std::span<const KindDesc> GradientKinds() { return kGradientKinds; }
