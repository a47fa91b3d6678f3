// The resampling deformations by their plain rule: every pixel in the order
// of the definition, its position worked out on its own and handed to a
// sampler (SampleWrapAt for the cells of Twirl and Pinch, SampleWrap or
// SampleClamp at the running cursor for the whole-image kinds, the textured
// triangles of Kaleidoscope), the progress stepped before each row. The
// executor runs the row forms of fx_resample.cpp, which give the same bytes;
// the tests compare the two. The layout of the cells, their draws and the
// terms both forms share are here too.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "brush.h"
#include "catalogue.h"
#include "composite.h"
#include "descriptor.h"
#include "executor.h"
#include "fx_resample.h"
#include "imagestore.h"
#include "random.h"

namespace resample_detail {

namespace {

constexpr double kPi = std::numbers::pi;
// A record angle of 60 units is a turn of pi / 2.
constexpr double kTwirlUnit = 0.02617993877991494;  // pi / 120
// A record height of 360 gives the exponent 1.
constexpr float kPinchUnit = 1.0f / 360;

// The strength of the next cell: Twirl's angle, Pinch's exponent.
float DrawStrength(const EffectRecord& record) {
    if (record.effectId == kTwirlId) {
        const TwirlRecord& r = RecordAs<TwirlRecord>(record);
        const int64_t angle = r.angle;
        // A locked angle takes no random draws, so the strength is the record's angle negated, in
        // units of kTwirlUnit.
        if (r.lockAngle != 0) return F(-double(angle) * kTwirlUnit);
        // Two draws per unlocked cell, Random(90) first. For the same second draw the two branches
        // give opposite values: with angle 30 and a draw of 100, this branch gives -70 units and
        // the next line gives 70.
        if (Random(90) > 45) return F(double(60 - angle - Random(120)) * kTwirlUnit);
        return F(double(Random(120) + angle - 60) * kTwirlUnit);
    }
    const PinchRecord& r = RecordAs<PinchRecord>(record);
    const int64_t height = r.height;
    if (r.lockHeight != 0) return F(double(height) * kPinchUnit);
    // The direction is drawn before the magnitude. Swapping these two lines would change every
    // cell's strength that follows.
    const bool out = Random(90) > 45;
    const double e = double(Random(120) + height - 60);
    return F(out ? e * -double(kPinchUnit) : e * kPinchUnit);
}

}  // namespace

int32_t ScaleToCanvas(double num, double den, int32_t word, int32_t lo, int32_t hi) {
    // Worked example: num 99, den 199, word 50 gives q 3.98 and v 24.87, so the result is 24
    // before the lo .. hi clamp.
    if (word == 0) return 0;
    const double q = den / word;
    // A den of 0 makes q 0. The NaN then counts as 0 in the next line.
    const double v = q == 0 ? NAN : num / q;
    return ClampInt(std::isfinite(v) ? TruncToInt32(v) : 0, lo, hi);
}

std::vector<Cell> LayOutCells(const EffectRecord& record, int64_t& rows) {
    struct {
        int32_t xAmount, yAmount, variant;
    } r;
    if (record.effectId == kTwirlId) {
        const TwirlRecord& t = RecordAs<TwirlRecord>(record);
        r = {t.xAmount, t.yAmount, t.variant};
    } else {
        const PinchRecord& p = RecordAs<PinchRecord>(record);
        r = {p.xAmount, p.yAmount, p.variant};
    }
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    // Seeded from the record's variant before the first draw, so the same record draws the same
    // strengths on every run.
    SetRandomSeed(r.variant);
    // An amount of 0 (the clamp gives it on canvases under 16 pixels) counts as 1.
    const int32_t ax = r.xAmount < 1 ? 1 : r.xAmount, ay = r.yAmount < 1 ? 1 : r.yAmount;
    // Integer division. With w 100 and ax 3, cellW is 33 and the lefts are 0, 33, 66 and 99. The
    // last box then runs from 103 to 96, so it is empty.
    const int32_t cellW = w / ax, cellH = h / ay;
    // The progress total of 32 is spread over h x ay steps.
    g_progressStep = F(32.0 / h / ay);
    std::vector<Cell> cells;
    rows = 0;
    for (int64_t top = 0; top < h; top += cellH) {
        for (int64_t left = 0; left < w; left += cellW) {
            Cell c{};
            // Each box lies 4 pixels inside its cell's top-left corner and at least 4 pixels
            // inside the canvas's right and bottom edges.
            c.xs = static_cast<int32_t>(left + 4);
            c.xe = static_cast<int32_t>(std::min<int64_t>(left + cellW, w - 4));
            c.ys = static_cast<int32_t>(top + 4);
            c.ye = static_cast<int32_t>(std::min<int64_t>(top + cellH, h - 4));
            // A strength is drawn for every cell, empty boxes included. This keeps the draw
            // sequence the same whatever the box sizes.
            c.strength = DrawStrength(record);
            // Every box row steps the progress bar, also in a box without
            // columns; an empty box has no pixels and no geometry.
            if (c.ye > c.ys) rows += c.ye - c.ys;
            // An empty box keeps cx, cy, the scales and R at 0. TwirlOrPinchPixels never reads
            // them, because the box has no pixels.
            if (c.xe <= c.xs || c.ye <= c.ys) {
                cells.push_back(c);
                continue;
            }
            // The midpoint of the first and last pixel: xs 4 and xe 29 give cx 16.
            c.cx = F((c.xs + c.xe - 1) * 0.5);
            c.cy = F((c.ys + c.ye - 1) * 0.5);
            const float rx = F((c.xe - c.xs) * 0.5), ry = F((c.ye - c.ys) * 0.5);
            // The shorter half-axis is stretched to the longer one. With rx 12.5 and ry 25, sx is
            // 2 and sy is 1, so R is 25.
            c.sx = rx < ry ? F(double(ry) / rx) : 1.0f;
            c.sy = rx > ry ? F(double(rx) / ry) : 1.0f;
            c.R = std::max(rx, ry);
            // R2 is the float R squared, rounded back to float; both pixel loops compare against
            // it.
            c.R2 = F(double(c.R) * c.R);
            cells.push_back(c);
        }
    }
    return cells;
}

std::vector<double> WaveTerms(int64_t first, int64_t count, double divisor, double (*f)(double)) {
    std::vector<double> t(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const double angle = divisor == 0 || std::isinf(divisor) ? 0.0 : double(first + i) * kPi / divisor;
        t[static_cast<size_t>(i)] = f(angle);
    }
    return t;
}

double Sin(double a) { return std::sin(a); }
double Cos(double a) { return std::cos(a); }

// With side 200 and 2 periods the divisor is 50. A term's angle then runs through a full turn
// every 100 pixels, which makes two periods across the side.
double PeriodDivisor(int32_t side, int32_t periods) { return periods == 0 ? INFINITY : side / (2.0 * periods); }

WaveShape WaveShapeOf(const WavesRecord& r) {
    // The length is scaled by 1/256. The amplitude stays an integer, and At scales it by 1/32.
    return WaveShape{r.length * double(0.00390625f), r.phase * double(0.01745329238474369f), r.amplitude};
}

namespace {

// A face: three canvas points in half-cell units, then their texture points
// in units of the source triangle's sides.
struct Face {
    float p[3][2];
    float t[3][2];
};

constexpr float k033 = 0.33f, k066 = 0.66f, k133 = 1.33f, k166 = 1.66f, k233 = 2.33f;

// The eight faces tile the cell's four half-cell squares with two triangles each. Their texture
// points are not their canvas points, so neighbouring faces take the source triangle in different
// orientations.
constexpr Face kEightFaces[] = {
    {{{0, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 1}, {0, 1}}},
    {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {0, 1}, {1, 1}}},
    {{{1, 0}, {2, 0}, {1, 1}}, {{0, 1}, {0, 0}, {1, 1}}},
    {{{2, 0}, {1, 1}, {2, 1}}, {{0, 0}, {1, 1}, {0, 1}}},
    {{{0, 1}, {1, 1}, {0, 2}}, {{0, 1}, {1, 1}, {0, 0}}},
    {{{1, 1}, {1, 2}, {0, 2}}, {{1, 1}, {0, 1}, {0, 0}}},
    {{{1, 1}, {2, 1}, {2, 2}}, {{1, 1}, {0, 1}, {0, 0}}},
    {{{1, 1}, {2, 2}, {1, 2}}, {{1, 1}, {0, 0}, {0, 1}}},
};

// These faces reach x = 2.33 half-cells, past the cell's right edge of 2, so they overlap the area
// of the next cell in the row.
constexpr Face kTwelveFaces[] = {
    {{{k033, 0}, {0, 1}, {k066, 1}}, {{k033, 0}, {0, 1}, {k066, 1}}},
    {{{k033, 0}, {1, 0}, {k066, 1}}, {{k033, 0}, {0, 1}, {k066, 1}}},
    {{{1, 0}, {k133, 1}, {k066, 1}}, {{0, 1}, {k033, 0}, {k066, 1}}},
    {{{1, 0}, {k166, 0}, {k133, 1}}, {{0, 1}, {k066, 1}, {k033, 0}}},
    {{{k166, 0}, {k133, 1}, {2, 1}}, {{k066, 1}, {k033, 0}, {0, 1}}},
    {{{k166, 0}, {k233, 0}, {2, 1}}, {{k066, 1}, {k033, 0}, {0, 1}}},
    {{{0, 1}, {k066, 1}, {k033, 2}}, {{0, 1}, {k066, 1}, {k033, 0}}},
    {{{k066, 1}, {k033, 2}, {1, 2}}, {{k066, 1}, {k033, 0}, {0, 1}}},
    {{{k066, 1}, {k133, 1}, {1, 2}}, {{k066, 1}, {k033, 0}, {0, 1}}},
    {{{k133, 1}, {1, 2}, {k166, 2}}, {{k033, 0}, {0, 1}, {k066, 1}}},
    {{{k133, 1}, {2, 1}, {k166, 2}}, {{k033, 0}, {0, 1}, {k066, 1}}},
    {{{2, 1}, {k166, 2}, {k233, 2}}, {{0, 1}, {k066, 1}, {k033, 0}}},
};

}  // namespace

std::vector<std::array<TexVertex, 3>> KaleidoscopeTriangles(const KaleidoscopeRecord& r) {
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    int32_t ox = r.xOffset, oy = r.yOffset;
    // Only on a canvas narrower than the style's is the x offset scaled, and it is then held to 0
    // .. w - 1.
    if (w < g_styleWidth) ox = ScaleToCanvas(w - 1, g_styleWidth - 1.0, r.xOffset, 0, w - 1);
    if (h < g_styleHeight) oy = ScaleToCanvas(h - 1, g_styleHeight - 1.0, r.yOffset, 0, h - 1);
    const std::span<const Face> faces = r.faces == 0 ? std::span<const Face>(kEightFaces) : kTwelveFaces;
    std::vector<std::array<TexVertex, 3>> triangles;
    const int64_t z = r.zoomFactor;
    // Checked before the divisions by z below.
    if (z <= 0) return triangles;
    // Cell sizes are rounded up. With w 100 and z 3, cellW is 34 and hw is 17, so the last column
    // of cells spans 68 .. 102, past the canvas.
    const int64_t cellW = static_cast<int64_t>(std::ceil(double(w) / z));
    const int64_t cellH = static_cast<int64_t>(std::ceil(double(h) / z));
    const int64_t hw = static_cast<int64_t>(std::ceil(double(w) / (2 * z)));
    const int64_t hh = static_cast<int64_t>(std::ceil(double(h) / (2 * z)));
    for (int64_t j = 0; j < z; ++j)
        for (int64_t i = 0; i < z; ++i)
            for (const Face& f : faces) {
                std::array<TexVertex, 3> v;
                for (int k = 0; k < 3; ++k) {
                    v[k].x = F(double(hw) * f.p[k][0] + double(cellW * i));
                    v[k].y = F(double(hh) * f.p[k][1] + double(cellH * j));
                    // The texture side is w / (2z) without rounding, 16.67 in that example. The
                    // canvas side uses the rounded hw.
                    v[k].u = F(double(w) * f.t[k][0] / double(2 * z) + ox);
                    v[k].v = F(double(h) * f.t[k][1] / double(2 * z) + oy);
                }
                triangles.push_back(v);
            }
    return triangles;
}

void TwirlOrPinchPixels(const EffectRecord& record, const std::vector<Cell>& cells) {
    const bool twirl = record.effectId == kTwirlId;
    for (const Cell& c : cells)
        for (int32_t y = c.ys; y < c.ye; ++y) {
            // One step for each box row before its pixels. This matches the count that LayOutCells
            // puts in `rows`.
            StepProgress();
            for (int32_t x = c.xs; x < c.xe; ++x) {
                // The destination's byte offset in the row.
                const int32_t at = g_rowOffsets[y] + x * 4;
                if (twirl) {
                    // dx, dy and d squared in double, unlike Pinch's.
                    const double dx = (double(x) - c.cx) * c.sx, dy = (double(y) - c.cy) * c.sy;
                    const double d2 = dx * dx + dy * dy;
                    // Pixels on or beyond the circle, and a NaN distance, are not written.
                    if (!(d2 < c.R2)) continue;
                    double ca, sa;
                    TwirlTurn(c, d2, ca, sa);
                    // The offset is rotated by the turn, divided by the axis scales back into the
                    // ellipse, and moved back to the centre.
                    SampleWrapAt(at, F((dx * ca - dy * sa) / c.sx + c.cx), F((dy * ca + dx * sa) / c.sy + c.cy));
                } else {
                    const float dx = F((double(x) - c.cx) * c.sx), dy = F((double(y) - c.cy) * c.sy);
                    const float d2 = F(double(dx) * dx + double(dy) * dy);
                    if (!(d2 < c.R2)) continue;
                    // The centre itself (0 to a negative power otherwise) samples the centre.
                    if (d2 == 0) {
                        SampleWrapAt(at, c.cx, c.cy);
                        continue;
                    }
                    const double f = PinchFactor(c, d2);
                    // The offset from the centre is multiplied by f, on both axes alike, before
                    // the scales are undone.
                    SampleWrapAt(at, F(f * dx / c.sx + c.cx), F(f * dy / c.sy + c.cy));
                }
            }
        }
}

}  // namespace resample_detail

namespace {

using namespace resample_detail;

void TwirlOrPinchRule(EffectRecord& record) {
    int64_t rows = 0;
    // The cells and their strengths are laid out before the image is copied into the layer.
    const std::vector<Cell> cells = LayOutCells(record, rows);
    CopyImageToLayer();
    TwirlOrPinchPixels(record, cells);
}

// Every pixel, row-major, at position(x, y, u, v) through SampleWrap when
// wrapAround is 1, else SampleClamp, from the running cursor; one progress
// step before each row.
template <class Position>
void WholeImageRule(int32_t wrapAround, Position&& position) {
    g_progressStep = RowProgressStep();
    // The samplers start from the first pixel.
    g_sampleCursor = 0;
    for (int32_t y = 0; y < g_canvasHeight; ++y) {
        StepProgress();
        for (int32_t x = 0; x < g_canvasWidth; ++x) {
            float u, v;
            position(x, y, u, v);
            if (wrapAround == 1) SampleWrap(u, v);
            else SampleClamp(u, v);
        }
    }
}

// The angle (i) x pi / divisor of a wave term, 0 for a divisor of 0 or an
// infinite one.
double WaveAngle(int64_t i, double divisor) {
    // This gives the same angles as WaveTerms for first + i, so the plain rule and the table form
    // agree.
    return divisor == 0 || std::isinf(divisor) ? 0.0 : double(i) * std::numbers::pi / divisor;
}

void SineDistortionRule(EffectRecord& record) {
    const SineDistortionRecord& r = RecordAs<SineDistortionRecord>(record);
    CopyImageToLayer();
    // Rows take their wave from the record's height and columns from its width. A period count of
    // 0 makes every term sin 0 or cos 0.
    const double rowDiv = PeriodDivisor(g_canvasHeight, r.height), colDiv = PeriodDivisor(g_canvasWidth, r.width);
    const double ax = r.xAmplitude, ay = r.yAmplitude;
    WholeImageRule(r.wrapAround, [&](int32_t x, int32_t y, float& u, float& v) {
        // u lies between x and x + 2 ax. With ax 10 and a sine of 1, u is x + 20.
        u = F(double(x) + ax + ax * std::sin(WaveAngle(int64_t(y) + r.yPhase, rowDiv)));
        v = F(double(y) + ay + ay * std::cos(WaveAngle(int64_t(x) + r.xPhase, colDiv)));
    });
}

void DistortionByBufferRule(EffectRecord& record) {
    const DistortionByBufferRecord& r = RecordAs<DistortionByBufferRecord>(record);
    const uint8_t* map = BufferAt(r.bufferIndex);
    // Without a buffer the image is not even copied into the layer.
    if (!map) return;
    CopyImageToLayer();
    // A turbulence of 1 gives the divisor 128, and one of 128 gives 1.
    const double xDiv = double(129 - int64_t(r.xTurbulence)), yDiv = double(129 - int64_t(r.yTurbulence));
    const double ax = r.xAmplitude, ay = r.yAmplitude;
    WholeImageRule(r.wrapAround, [&](int32_t x, int32_t y, float& u, float& v) {
        const uint8_t* p = PixelAt(map, x, y);
        // The map pixel's three colour bytes go through the weight tables in blue, green, red byte
        // order. Their sum is the wave's index.
        const int64_t b = int64_t(g_weightBlue[p[0]]) + g_weightGreen[p[1]] + g_weightRed[p[2]];
        u = F(double(x) + ax + ax * std::sin(WaveAngle(b, xDiv)));
        v = F(double(y) + ay + ay * std::cos(WaveAngle(b, yDiv)));
    });
}

void WavesRule(EffectRecord& record) {
    const WavesRecord& r = RecordAs<WavesRecord>(record);
    CopyImageToLayer();
    const WaveShape shape = WaveShapeOf(r);
    // Integer halves and a truncating division: an amplitude of -20 gives a of -1.
    const int64_t cx = g_canvasWidth / 2, cy = g_canvasHeight / 2, a = r.amplitude / 16;
    WholeImageRule(r.wrapAround, [&](int32_t x, int32_t y, float& u, float& v) {
        // The squared distance is taken in int64, and the same displacement s is added to both
        // axes.
        const double s = shape.At((x - cx) * (x - cx) + (y - cy) * (y - cy));
        u = F(double(x + a) + s);
        v = F(double(y + a) + s);
    });
}

void KaleidoscopeRule(EffectRecord& record) {
    const std::vector<std::array<TexVertex, 3>> triangles = KaleidoscopeTriangles(RecordAs<KaleidoscopeRecord>(record));
    CopyImageToLayer();
    for (const auto& t : triangles) TexturedTriangle(t[0], t[1], t[2]);
}

}  // namespace

void RunResamplingRule(EffectRecord* record) {
    // The draw target is set before any early return, so it is the layer even for a rejected
    // record.
    g_drawTarget = g_layer;
    // The header size is checked before `disabled` and `effectId` are read.
    if (!record || record->size < static_cast<int32_t>(sizeof(EffectRecord)) || record->disabled != 0) return;
    const KindDesc* kind = FindKind(record->effectId);
    // A record shorter than its kind's size is rejected before RecordAs reads it.
    if (!kind || record->size < kind->sizeBytes || !g_image) return;
    void (*rule)(EffectRecord&) = nullptr;
    switch (record->effectId) {
    case kTwirlId:
    case kPinchId: rule = TwirlOrPinchRule; break;
    case kSineDistortionId: rule = SineDistortionRule; break;
    case kDistortionByBufferId: rule = DistortionByBufferRule; break;
    case kWavesId: rule = WavesRule; break;
    case kKaleidoscopeId: rule = KaleidoscopeRule; break;
    default: return;
    }
    // Clamps are applied only once the kind is one of the six, and before the rule reads its
    // words.
    ApplyClamps(*kind, *record);
    rule(*record);
}
