// Curve generators: Splines (random Bezier curves), Worms (random walks of
// stamps), Fibers (a jittered mesh with a dot on every mesh point) and Trees
// (trunks forking in two at every level). Like the stroke generators each
// run clears the layer, seeds from its variant, draws with the soft brush and
// composites the layer onto the image.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "brush.h"
#include "composite.h"
#include "curves.h"
#include "executor.h"
#include "fixmath.h"
#include "imagestore.h"
#include "kinds.h"
#include "random.h"

namespace {

TreeBranch g_treeNodes[kMaxTreeBranches];

int32_t AtMost(int32_t v, int32_t hi) { return v > hi ? hi : v; }

// Splines: 3 variant, 4 amount, 5 knots, 6 quality, 7 maxLength,
// 8 thickness, 9..11 colour, 12..15 composite, 16 fixedColors, 17 hardness,
// 18 step.
void RunSplines(EffectRecord& rec) {
    BeginStrokes(rec, 12, 8, 17, 18);
    const int32_t amount = rec[4], maxLength = rec[7];
    // The control and curve tables hold 256 points; larger counts from a
    // hand-made record are limited for the run.
    const int32_t knots = AtMost(rec[5], kMaxBezierPoints);
    const int32_t quality = AtMost(rec[6], kMaxBezierPoints);
    SetItemProgress(amount);
    for (int32_t i = 0; i < amount; ++i) {
        const ItemColor color = DrawItemColor(rec[9], rec[10], rec[11], rec[16] != 0);
        int32_t x = Random(g_canvasWidth);
        int32_t y = Random(g_canvasHeight);
        Random(knots);  // two draws whose results are not used
        Random(knots);
        SetDrawColor(color.blue, color.green, color.red);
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
    CompositeLayer(g_layer);
}

// Worms: 3 variant, 4 amount, 5 maxLength, 6 twirl, 7 thickness,
// 8..10 colour, 11..14 composite, 15 fixedColors, 16 hardness.
void RunWorms(EffectRecord& rec) {
    BeginStrokes(rec, 11, 7, 16, -1);
    const int32_t amount = rec[4], maxLength = rec[5], twirl = rec[6];
    SetItemProgress(amount);
    for (int32_t i = 0; i < amount; ++i) {
        const StrokePoint start = RandomStart(maxLength, maxLength / 2, maxLength, maxLength / 2);
        int32_t x = start.x, y = start.y;
        // Random colours draw after the start, and only when needed.
        ItemColor color{rec[10], rec[9], rec[8]};
        if (rec[15] == 0) {
            color.blue = RandomChannel(Random(255), rec[10]);
            color.green = RandomChannel(Random(255), rec[9]);
            color.red = RandomChannel(Random(255), rec[8]);
        }
        const int32_t length = Random(maxLength);
        SetDrawColor(color.blue, color.green, color.red);
        StepProgress();
        for (int32_t n = 0; n < length; ++n) {
            PlotBrushSeamless(x, y);
            const int32_t a = Random(twirl);
            const int32_t b = Random(twirl);
            x += Random(a + 1) > a / 2 ? 1 : -1;
            y += Random(b + 1) > b / 2 ? 1 : -1;
        }
    }
    CompositeLayer(g_layer);
}

// Fibers: 3 variant, 4 range, 5 bend, 6 spot, 7 thickness, 8..10 colour,
// 11 hardness, 12 step, 13..16 composite.
void RunFibers(EffectRecord& rec) {
    BeginStrokes(rec, 13, 7, 11, 12);
    const int32_t range = rec[4], bend = rec[5], spot = rec[6], thickness = rec[7];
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
        CompositeLayer(g_layer);
        return;
    }
    SetItemProgress(int64_t(nx) * ny);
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

    // The line brush and the spot brush are built once each and swapped in
    // per cell: the same tables as rebuilding both in every cell.
    g_brushThickness = thickness;
    BuildBrush();
    const size_t lineBytes = size_t(4) * BrushRadius() * BrushRadius();
    const std::vector<uint8_t> lineMask(g_brushMask, g_brushMask + lineBytes);
    g_brushThickness = spot;
    BuildBrush();
    const size_t spotBytes = size_t(4) * BrushRadius() * BrushRadius();
    const std::vector<uint8_t> spotMask(g_brushMask, g_brushMask + spotBytes);
    const int32_t red = rec[8], green = rec[9], blue = rec[10];
    for (int32_t j = 0; j < ny; ++j) {
        for (int32_t i = 0; i < nx; ++i) {
            StepProgress();
            g_brushThickness = thickness;
            std::memcpy(g_brushMask, lineMask.data(), lineBytes);
            SetDrawColor(blue, green, red);
            const StrokePoint p = at(i, j), right = at(i + 1, j), below = at(i, j + 1);
            DrawLineSeamless(p.x, p.y, right.x, right.y);
            DrawLineSeamless(p.x, p.y, below.x, below.y);
            g_brushThickness = spot;
            std::memcpy(g_brushMask, spotMask.data(), spotBytes);
            SetDrawColor(blue, green, red);
            PlotBrushSeamless(p.x, p.y);
        }
    }
    CompositeLayer(g_layer);
}

// Trees: 3 variant, 4 amount, 5 size, 6 branches, 7 angle, 8 thickness,
// 9..11 colour, 12..15 composite, 16 fixedColors, 17 hardness, 18 step,
// 19 pomp.
void RunTrees(EffectRecord& rec) {
    BeginStrokes(rec, 12, 8, 17, 18);
    const int32_t amount = rec[4], size = rec[5], angle = rec[7];
    // Hand-made records: more than 10 levels overrun the branch table, a pomp
    // above 100 lets the branches grow without bound (200 divides by zero).
    const int32_t levels = AtMost(rec[6], 10);
    const int32_t pomp = ClampInt(rec[19], 1, 100);
    const float divisor = static_cast<float>((100 - pomp) * 0.01 + 1.0);
    SetItemProgress(amount);
    for (int32_t i = 0; i < amount; ++i) {
        const ItemColor color = DrawItemColor(rec[9], rec[10], rec[11], rec[16] != 0);
        SetDrawColor(color.blue, color.green, color.red);
        StepProgress();
        const StrokePoint root = RandomStart(size, size / 2, size, size / 2);
        const int32_t a = AddWrapped(Random(360), angle);
        const int count = GrowTree(root.x, root.y, size, a, levels, divisor, g_treeNodes);
        for (int n = 0; n < count; ++n) {
            const TreeBranch& b = g_treeNodes[n];
            DrawLineSeamless(b.x1, b.y1, b.x2, b.y2);
        }
    }
    CompositeLayer(g_layer);
}

constexpr WordClamp kBig = ClampAtMostUnsigned(Dim::Big, 1, 0);

constexpr WordDesc kSplinesWords[] = {
    {3, "variant", 0, kNoClamp},         {4, "amount", 10, kNoClamp},
    {5, "knots", 4, kNoClamp},           {6, "quality", 64, kNoClamp},
    {7, "maxLength", 128, kBig},         {8, "thickness", 1, kNoClamp},
    {9, "red", 255, kNoClamp},           {10, "green", 255, kNoClamp},
    {11, "blue", 255, kNoClamp},         {12, "transparency", 255, kNoClamp},
    {13, "xOffset", 0, kClampOffsetX},   {14, "yOffset", 0, kClampOffsetY},
    {15, "blendCode", 0, kNoClamp},      {16, "fixedColors", 0, kNoClamp},
    {17, "hardness", 50, kNoClamp},      {18, "step", 1, kNoClamp},
};

constexpr WordDesc kWormsWords[] = {
    {3, "variant", 0, kNoClamp},         {4, "amount", 50, kNoClamp},
    {5, "maxLength", 128, kBig},         {6, "twirl", 5, kNoClamp},
    {7, "thickness", 1, kNoClamp},       {8, "red", 255, kNoClamp},
    {9, "green", 255, kNoClamp},         {10, "blue", 255, kNoClamp},
    {11, "transparency", 255, kNoClamp}, {12, "xOffset", 0, kClampOffsetX},
    {13, "yOffset", 0, kClampOffsetY},   {14, "blendCode", 0, kNoClamp},
    {15, "fixedColors", 0, kNoClamp},    {16, "hardness", 50, kNoClamp},
};

constexpr WordDesc kFibersWords[] = {
    {3, "variant", 0, kNoClamp},
    {4, "range", 80, ClampAtMostUnsigned(Dim::Big, 2, 0)},
    {5, "bend", 5, ClampAtMostUnsigned(Dim::Big, 4, 0)},
    {6, "spot", 1, kNoClamp},
    {7, "thickness", 1, kNoClamp},       {8, "red", 255, kNoClamp},
    {9, "green", 255, kNoClamp},         {10, "blue", 255, kNoClamp},
    {11, "hardness", 50, kNoClamp},      {12, "step", 1, kNoClamp},
    {13, "transparency", 255, kNoClamp}, {14, "xOffset", 0, kClampOffsetX},
    {15, "yOffset", 0, kClampOffsetY},   {16, "blendCode", 0, kNoClamp},
};

constexpr WordDesc kTreesWords[] = {
    {3, "variant", 0, kNoClamp},         {4, "amount", 16, kNoClamp},
    {5, "size", 4, ClampAtMostUnsigned(Dim::Big, 1, -1)},
    {6, "branches", 3, kNoClamp},        {7, "angle", 0, kNoClamp},
    {8, "thickness", 1, kNoClamp},       {9, "red", 255, kNoClamp},
    {10, "green", 255, kNoClamp},        {11, "blue", 255, kNoClamp},
    {12, "transparency", 255, kNoClamp}, {13, "xOffset", 0, kClampOffsetX},
    {14, "yOffset", 0, kClampOffsetY},   {15, "blendCode", 0, kNoClamp},
    {16, "fixedColors", 0, kNoClamp},    {17, "hardness", 50, kNoClamp},
    {18, "step", 1, kNoClamp},           {19, "pomp", 50, kNoClamp},
};

constexpr KindDesc kCurveKinds[] = {
    {4, 76, kSplinesWords, RunSplines},
    {37, 68, kWormsWords, RunWorms},
    {59, 68, kFibersWords, RunFibers},
    {58, 80, kTreesWords, RunTrees},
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
