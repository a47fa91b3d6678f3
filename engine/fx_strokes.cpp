// Stroke generators: Lines, Points, Circles and Rectangles. Each run clears
// the layer, seeds from its variant, draws its items with the soft brush
// (wrapped when the entry is seamless, clipped otherwise) and composites the
// layer onto the image. The order and bounds of the random draws are part of
// every picture.
#include <array>
#include <cmath>

#include "brush.h"
#include "catalogue.h"
#include "composite.h"
#include "executor.h"
#include "fx_strokes.h"
#include "generators.h"
#include "imagestore.h"
#include "kinds.h"
#include "random.h"

namespace {

// Each item draws its three colors, then start x and y, then an angle only when lock is 0. In the
// clipped form, length 40 on a 100-wide canvas gives x = Random(140) - 20.
void RunLines(EffectRecord& record) {
    const LinesRecord& r = RecordAs<LinesRecord>(record);
    BeginStrokes(r.composite, r.variant, r.thickness, r.hardness, r.step);
    SpreadProgressOverItems(r.amount);
    for (int32_t i = 0; i < r.amount; ++i) {
        const Rgb color = DrawItemColor(r.color, r.fixedColors != 0);
        // Lines may start up to half a length outside the image.
        const StrokePoint p = RandomStart(r.length, r.length / 2, r.length, r.length / 2);
        const int32_t a = r.lock == 0 ? AddWrapped(Random(360), r.angle) : r.angle;
        // sin feeds x and cos feeds y, so angle 0 runs along +y. The end is truncated toward zero.
        const StrokePoint end = StrokeEnd(p.x, p.y, r.length, a);
        SetDrawColor(color);
        StepProgress();
        DrawLineSeamless(p.x, p.y, end.x, end.y);
    }
    EndStrokes();
}

// Points takes no step word, so BeginStrokes leaves the line step as it was. Unlike the other
// generators, each point draws y before x.
void RunPoints(EffectRecord& record) {
    const PointsRecord& r = RecordAs<PointsRecord>(record);
    BeginStrokes(r.composite, r.variant, r.thickness, r.hardness);
    SpreadProgressOverItems(r.amount);
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    // The margin of the clipped form is the radius actually drawn (1..64).
    const int32_t t = BrushRadius();
    for (int32_t i = 0; i < r.amount; ++i) {
        SetDrawColor(DrawItemColor(r.color, r.fixedColors != 0));
        StepProgress();
        if (g_seamless == 1) {
            const int32_t y = Random(h);
            const int32_t x = Random(w);
            PlotBrushWrap(x, y);
        } else {
            // Only exactly 1 selects the wrapped form. The clipped ranges are widened by t and
            // shifted back by t.
            const int32_t y = Random(t + h) - t;
            const int32_t x = Random(t + w) - t;
            PlotBrushClip(x, y);
        }
    }
    EndStrokes();
}

// Each item draws its colors, then centre x, centre y and radius. An outline follows the step, and
// a filled disc is made of horizontal spans.
void RunCircles(EffectRecord& record) {
    const CirclesRecord& r = RecordAs<CirclesRecord>(record);
    BeginStrokes(r.composite, r.variant, r.thickness, r.hardness, r.step);
    SpreadProgressOverItems(r.amount);
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    for (int32_t i = 0; i < r.amount; ++i) {
        const Rgb color = DrawItemColor(r.color, r.fixedColors != 0);
        const int32_t cx = Random(w);
        const int32_t cy = Random(h);
        SetDrawColor(color);
        StepProgress();
        // Both words are at most big - 1, so the radius stays below 65535;
        // its square needs 64 bits.
        const int32_t radius = Random(r.maxRadius) + r.additionalValue;
        if (r.filled == 0) {
            WalkCircleOutline(cx, cy, radius, r.step, PlotBrushSeamless);
        } else {
            const int64_t r2 = int64_t(radius) * radius;
            // Rows run from 1 - radius to radius - 1, so radius 0 draws nothing. The half-widths
            // round up: radius 5 gives 3 at j = ±4, 4 at j = ±3 and 5 at j = 0.
            for (int32_t j = 1 - radius; j <= radius - 1; ++j) {
                const auto a = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(r2 - int64_t(j) * j))));
                DrawLineSeamless(cx - a, cy + j, cx + a, cy + j);
            }
        }
    }
    EndStrokes();
}

void RunRectangles(EffectRecord& record) {
    const RectanglesRecord& r = RecordAs<RectanglesRecord>(record);
    BeginStrokes(r.composite, r.variant, r.thickness, r.hardness, r.step);
    SpreadProgressOverItems(r.amount);
    const int32_t rw = r.width, rh = r.height;
    for (int32_t i = 0; i < r.amount; ++i) {
        const Rgb color = DrawItemColor(r.color, r.fixedColors != 0);
        // The corner is top-left. In the clipped form it can sit a whole width left and a whole
        // height above the image.
        const StrokePoint corner = RandomStart(rw, rw, rh, rh);
        const int32_t x = corner.x, y = corner.y;
        SetDrawColor(color);
        StepProgress();
        // Only exactly 1 fills, with one span per row from y to y + rh - 1. Any other value draws
        // the four edges.
        if (r.filled == 1) {
            for (int32_t j = 0; j < rh; ++j) DrawLineSeamless(x, y + j, x + rw, y + j);
        } else {
            DrawLineSeamless(x, y, x, y + rh);
            DrawLineSeamless(x, y, x + rw, y);
            DrawLineSeamless(x + rw, y, x + rw, y + rh);
            DrawLineSeamless(x, y + rh, x + rw, y + rh);
        }
    }
    EndStrokes();
}

// The rows Lines, Circles and Rectangles share, around their three own words.
#define LINE_LIKE_WORDS(R, word5, word6, word16)                                         \
    VE_WORD(R, variant, 0), RunAtMost(VE_WORD(R, amount, 80), kMostItems), word5, word6, \
        VE_BRUSH_ITEM_WORDS(R), word16, VE_WORD(R, hardness, 50), VE_WORD(R, step, 1)

// The rows are variant, amount capped at kMostItems, the first two own words, the brush item
// words, the third own word, hardness and step.
constexpr WordDesc kLinesWords[] = {
    LINE_LIKE_WORDS(LinesRecord, VE_WORD(LinesRecord, length, 40, kBigMinusOne),
                    VE_WORD(LinesRecord, angle, 45), VE_WORD(LinesRecord, lock, 0)),
};
constexpr WordDesc kCirclesWords[] = {
    LINE_LIKE_WORDS(CirclesRecord, VE_WORD(CirclesRecord, maxRadius, 40, kBigMinusOne),
                    VE_WORD(CirclesRecord, additionalValue, 0, kBigMinusOne), VE_WORD(CirclesRecord, filled, 0)),
};
constexpr WordDesc kRectanglesWords[] = {
    LINE_LIKE_WORDS(RectanglesRecord, VE_WORD(RectanglesRecord, width, 20, kBigMinusOne),
                    VE_WORD(RectanglesRecord, height, 20, kBigMinusOne), VE_WORD(RectanglesRecord, filled, 0)),
};
#undef LINE_LIKE_WORDS

// Points has no own words and no step row.
constexpr WordDesc kPointsWords[] = {
    VE_WORD(PointsRecord, variant, 0),
    RunAtMost(VE_WORD(PointsRecord, amount, 250), kMostItems),
    VE_BRUSH_ITEM_WORDS(PointsRecord),
    VE_WORD(PointsRecord, hardness, 50),
};

constexpr KindDesc kStrokeKinds[] = {
    Kind<LinesRecord, kLinesWords>(kLinesId, RunLines),
    Kind<PointsRecord, kPointsWords>(kPointsId, RunPoints),
    Kind<CirclesRecord, kCirclesWords>(kCirclesId, RunCircles),
    Kind<RectanglesRecord, kRectanglesWords>(kRectanglesId, RunRectangles),
};

}  // namespace

// The span covers an array with static storage, so it stays valid for the whole run.
std::span<const KindDesc> StrokeKinds() { return kStrokeKinds; }
