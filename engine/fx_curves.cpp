// Curve generators: Splines (random Bezier curves), Worms (random walks of
// stamps), Fibers (a jittered mesh with a dot on every mesh point) and Trees
// (trunks forking in two at every level). Like the stroke generators each
// run clears the layer, seeds from its variant, draws with the soft brush and
// composites the layer onto the image.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "brush.h"
#include "catalogue.h"
#include "composite.h"
#include "executor.h"
#include "fixmath.h"
#include "fx_curves.h"
#include "generators.h"
#include "imagestore.h"
#include "kinds.h"
#include "parallel.h"
#include "random.h"

namespace {

TreeBranch g_treeNodes[kMaxTreeBranches];

// Asks for the cache lines of n bytes at p, to be written soon.
void PrefetchBytes(const uint8_t* p, int64_t n) {
    for (int64_t i = 0; i < n; i += 64) __builtin_prefetch(p + i, 1, 2);
}

void RunSplines(EffectRecord& record) {
    const SplinesRecord& r = RecordAs<SplinesRecord>(record);
    BeginStrokes(r.composite, r.variant, r.thickness, r.hardness, r.step);
    const int32_t amount = r.amount, maxLength = r.maxLength;
    const int32_t knots = r.knots, quality = r.quality;
    SpreadProgressOverItems(amount);
    for (int32_t i = 0; i < amount; ++i) {
        const Rgb color = DrawItemColor(r.color, r.fixedColors != 0);
        int32_t x = Random(g_canvasWidth);
        int32_t y = Random(g_canvasHeight);
        Random(knots);  // two draws whose results are not used
        Random(knots);
        SetDrawColor(color);
        StepProgress();
        g_bezierCount = knots;
        for (int32_t k = 0; k < knots; ++k) {
            g_bezierControl[k][0] = x;
            g_bezierControl[k][1] = y;
            x = x + Random(maxLength) - maxLength / 2;
            y = y + Random(maxLength) - maxLength / 2;
        }
        if (knots < 1) continue;  // no control points, no curve
        EvaluateBezier(quality, g_bezierX, g_bezierY);
        for (int32_t k = 1; k < quality; ++k)
            DrawLineSeamless(TruncToInt32(g_bezierX[k - 1]), TruncToInt32(g_bezierY[k - 1]),
                             TruncToInt32(g_bezierX[k]), TruncToInt32(g_bezierY[k]));
    }
    EndStrokes();
}

void RunWorms(EffectRecord& record) {
    const WormsRecord& r = RecordAs<WormsRecord>(record);
    BeginStrokes(r.composite, r.variant, r.thickness, r.hardness);
    const int32_t amount = r.amount, maxLength = r.maxLength, twirl = r.twirl;
    SpreadProgressOverItems(amount);
    for (int32_t i = 0; i < amount; ++i) {
        const StrokePoint start = RandomStart(maxLength, maxLength / 2, maxLength, maxLength / 2);
        int32_t x = start.x, y = start.y;
        // Random colours draw after the start, and only when needed.
        const Rgb color = r.fixedColors == 0 ? RandomItemColor(r.color) : r.color;
        const int32_t length = Random(maxLength);
        SetDrawColor(color);
        StepProgress();
        for (int32_t n = 0; n < length; ++n) {
            PlotBrushSeamless(x, y);
            const int32_t a = Random(twirl);
            const int32_t b = Random(twirl);
            x += Random(a + 1) > a / 2 ? 1 : -1;
            y += Random(b + 1) > b / 2 ? 1 : -1;
        }
    }
    EndStrokes();
}

void RunFibers(EffectRecord& record) {
    const FibersRecord& r = RecordAs<FibersRecord>(record);
    BeginStrokes(r.composite, r.variant, r.thickness, r.hardness, r.step);
    const int32_t range = r.range, bend = r.bend, spot = r.spot, thickness = r.thickness;
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    // A range of 0 (hand-made records only) has no mesh; without a column or
    // a row the mesh makes no draws and draws nothing either.
    const int32_t nx = range > 0 ? w / range : 0;
    const int32_t ny = range > 0 ? h / range : 0;
    std::vector<StrokePoint> mesh;
    const uint64_t points = uint64_t(nx + 1) * uint64_t(ny + 1);
    if (nx > 0 && ny > 0 && points * sizeof(StrokePoint) <= MemoryBudget()) {
        try {
            mesh.resize(points);
        } catch (const std::bad_alloc&) {
            mesh.clear();
        }
    }
    if (mesh.empty()) {
        EndStrokes();
        return;
    }
    SpreadProgressOverItems(int64_t(nx) * ny);
    const auto at = [&](int32_t i, int32_t j) -> StrokePoint& { return mesh[size_t(j) * (nx + 1) + i]; };
    for (int32_t j = 0; j <= ny; ++j) {
        for (int32_t i = 0; i < nx; ++i) {
            if (j < ny) {
                at(i, j).x = Random(2 * bend) + i * range - bend;
                at(i, j).y = Random(2 * bend) + j * range - bend;
            } else {
                at(i, ny) = {at(i, 0).x, at(i, 0).y + h};
            }
        }
        at(nx, j) = {at(0, j).x + w, at(0, j).y};
    }

    // The line brush and the spot brush are built once each: the same tables
    // as rebuilding both in every cell.
    g_brushThickness = thickness;
    BuildBrush();
    const SavedBrush line = SaveBrush();
    g_brushThickness = spot;
    BuildBrush();
    const SavedBrush dot = SaveBrush();
    // Every cell draws its line to the right, its line down and its spot.
    // The cells are drawn over bands of rows, each band taking in order the
    // cells whose stamps reach it and drawing only its own rows.
    const bool wrap = g_seamless == 1;
    uint8_t* const target = g_drawTarget;
    const int32_t rows = std::max(RowsPerBand(int64_t(w) * 4), h / (2 * ParallelThreads()));
    // The rows the cells reach below the ones before them are mostly not in
    // any cache yet and too far apart for the processor to guess: before
    // each row of cells the band asks for the rows the next one will reach
    // first.
    const int64_t reach = int64_t(bend) + std::max(BrushRadiusOf(line), BrushRadiusOf(dot));
    ForEachBand(h, rows, [&](int32_t y0, int32_t y1) {
        BandPen linePen(target, y0, y1, line, r.color, wrap), dotPen(target, y0, y1, dot, r.color, wrap);
        for (int32_t j = 0; j < ny; ++j) {
            if (target) {
                const int64_t from = std::max<int64_t>(y0, int64_t(j + 1) * range + reach);
                const int64_t to = std::min<int64_t>(y1, int64_t(j + 2) * range + reach);
                for (int64_t y = from; y < to; ++y) PrefetchBytes(target + g_rowOffsets[y], int64_t(w) * 4);
            }
            for (int32_t i = 0; i < nx; ++i) {
                const StrokePoint p = at(i, j), right = at(i + 1, j), below = at(i, j + 1);
                const int32_t top = std::min({p.y, right.y, below.y}), bottom = std::max({p.y, right.y, below.y});
                if (linePen.Reaches(top, bottom)) {
                    linePen.Line(p.x, p.y, right.x, right.y);
                    linePen.Line(p.x, p.y, below.x, below.y);
                }
                if (dotPen.Reaches(p.y, p.y)) dotPen.Plot(p.x, p.y);
            }
        }
    });
    for (int64_t k = 0; k < int64_t(nx) * ny; ++k) StepProgress();
    // What drawing cell after cell leaves: the spot brush, the colour and the
    // step counter of the last line.
    UseBrush(dot);
    SetDrawColor(r.color);
    const StrokePoint last = at(nx - 1, ny - 1), lastBelow = at(nx - 1, ny);
    WalkLine(last.x, last.y, lastBelow.x, lastBelow.y, [](int, int) {});
    EndStrokes();
}

void RunTrees(EffectRecord& record) {
    const TreesRecord& r = RecordAs<TreesRecord>(record);
    BeginStrokes(r.composite, r.variant, r.thickness, r.hardness, r.step);
    const int32_t amount = r.amount, size = r.size, angle = r.angle, levels = r.branches;
    const float divisor = static_cast<float>((100 - r.pomp) * 0.01 + 1.0);
    SpreadProgressOverItems(amount);
    for (int32_t i = 0; i < amount; ++i) {
        SetDrawColor(DrawItemColor(r.color, r.fixedColors != 0));
        StepProgress();
        const StrokePoint root = RandomStart(size, size / 2, size, size / 2);
        const int32_t a = AddWrapped(Random(360), angle);
        const int count = GrowTree(root.x, root.y, size, a, levels, divisor, g_treeNodes);
        for (int n = 0; n < count; ++n) {
            const TreeBranch& b = g_treeNodes[n];
            DrawLineSeamless(b.x1, b.y1, b.x2, b.y2);
        }
    }
    EndStrokes();
}

constexpr WordClamp kClampBig = ClampAtMostUnsigned(kBig);

// The control and curve tables hold 256 points; more than 10 levels would
// overrun the branch table, a pomp above 100 lets the branches grow without
// bound (200 divides by zero).
static_assert(kMostKnots <= kMaxBezierPoints && kMostQuality <= kMaxBezierPoints);
static_assert(kMostTreeLevels <= 10 && kMostPomp <= 100 && kLeastPomp >= 1);

constexpr WordDesc kSplinesWords[] = {
    VE_WORD(SplinesRecord, variant, 0),
    RunAtMost(VE_WORD(SplinesRecord, amount, 10), kMostItems),
    RunAtMost(VE_WORD(SplinesRecord, knots, 4), kMostKnots),
    RunAtMost(VE_WORD(SplinesRecord, quality, 64), kMostQuality),
    VE_WORD(SplinesRecord, maxLength, 128, kClampBig),
    VE_BRUSH_ITEM_WORDS(SplinesRecord),
    VE_WORD(SplinesRecord, hardness, 50),
    VE_WORD(SplinesRecord, step, 1),
};

constexpr WordDesc kWormsWords[] = {
    VE_WORD(WormsRecord, variant, 0),
    RunAtMost(VE_WORD(WormsRecord, amount, 50), kMostItems),
    VE_WORD(WormsRecord, maxLength, 128, kClampBig),
    VE_WORD(WormsRecord, twirl, 5),
    VE_BRUSH_ITEM_WORDS(WormsRecord),
    VE_WORD(WormsRecord, hardness, 50),
};

constexpr WordDesc kFibersWords[] = {
    VE_WORD(FibersRecord, variant, 0),
    VE_WORD(FibersRecord, range, 80, ClampAtMostUnsigned(kFibersRangeMax)),
    VE_WORD(FibersRecord, bend, 5, ClampAtMostUnsigned(kFibersBendMax)),
    VE_WORD(FibersRecord, spot, 1),
    VE_WORD(FibersRecord, thickness, 1),
    VE_RGB_WORDS(FibersRecord, color, 255, 255, 255),
    VE_WORD(FibersRecord, hardness, 50),
    VE_WORD(FibersRecord, step, 1),
    VE_COMPOSITE_WORDS(FibersRecord, composite, kBlendAdd),
};

constexpr WordDesc kTreesWords[] = {
    VE_WORD(TreesRecord, variant, 0),
    RunAtMost(VE_WORD(TreesRecord, amount, 16), kMostItems),
    VE_WORD(TreesRecord, size, 4, ClampAtMostUnsigned(kBigLess1)),
    RunAtMost(VE_WORD(TreesRecord, branches, 3), kMostTreeLevels),
    VE_WORD(TreesRecord, angle, 0),
    VE_BRUSH_ITEM_WORDS(TreesRecord),
    VE_WORD(TreesRecord, hardness, 50),
    VE_WORD(TreesRecord, step, 1),
    RunWithin(VE_WORD(TreesRecord, pomp, 50), kLeastPomp, kMostPomp),
};

constexpr KindDesc kCurveKinds[] = {
    Kind<SplinesRecord, kSplinesWords>(kSplinesId, RunSplines),
    Kind<WormsRecord, kWormsWords>(kWormsId, RunWorms),
    Kind<FibersRecord, kFibersWords>(kFibersId, RunFibers),
    Kind<TreesRecord, kTreesWords>(kTreesId, RunTrees),
};

}  // namespace

int GrowTree(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t levels, float divisor,
             TreeBranch* out) {
    if (levels > 10) levels = 10;
    if (!(divisor >= 1.0f)) divisor = 1.0f;
    const StrokePoint trunk = StrokeEnd(x, y, size, angle);
    out[0] = {x, y, trunk.x, trunk.y, angle};
    int count = 1;
    const double limit = std::ldexp(1.0, levels);
    int32_t length = size;
    int k = 0;
    double next = 1.0;
    for (int j = 1; j < limit; ++j, next = j) {
        if (std::ldexp(1.0, k) <= next) {
            // The level length divides in double precision; only the fork
            // point below divides in single precision.
            length = TruncToInt32(length / static_cast<double>(divisor));
            ++k;
        }
        const TreeBranch parent = out[j - 1];
        const float dx = static_cast<float>(int64_t(parent.x2) - parent.x1) / divisor;
        const float dy = static_cast<float>(int64_t(parent.y2) - parent.y1) / divisor;
        const int32_t forkX = TruncToInt32(parent.x1 + static_cast<double>(dx));
        const int32_t forkY = TruncToInt32(parent.y1 + static_cast<double>(dy));
        for (int32_t turn : {45, -45}) {
            const int32_t a = AddWrapped(parent.angle, turn);
            const StrokePoint end = StrokeEnd(forkX, forkY, length, a);
            out[count++] = {forkX, forkY, end.x, end.y, a};
        }
    }
    return count;
}

std::span<const KindDesc> CurveKinds() { return kCurveKinds; }
