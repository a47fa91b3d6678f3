// Stroke generators: Lines, Points, Circles and Rectangles. Each run clears
// the layer, seeds from its variant, draws its items with the soft brush
// (wrapped when the entry is seamless, clipped otherwise) and composites the
// layer onto the image. The order and bounds of the random draws are part of
// every picture.
#include <array>
#include <cmath>

#include "brush.h"
#include "composite.h"
#include "executor.h"
#include "imagestore.h"
#include "kinds.h"
#include "random.h"

namespace {

constexpr WordClamp kBigMinusOne = ClampAtMostUnsigned(Dim::Big, 1, -1);

// Lines: 3 variant, 4 amount, 5 length, 6 angle, 7 thickness, 8..10 colour,
// 11..14 composite, 15 fixedColors, 16 lock, 17 hardness, 18 step.
void RunLines(EffectRecord& rec) {
    BeginStrokes(rec, 11, 7, 17, 18);
    const int32_t amount = rec[4], length = rec[5], angle = rec[6];
    SetItemProgress(amount);
    for (int32_t i = 0; i < amount; ++i) {
        const ItemColor color = DrawItemColor(rec[8], rec[9], rec[10], rec[15] != 0);
        // Lines may start up to half a length outside the image.
        const StrokePoint p = RandomStart(length, length / 2, length, length / 2);
        const int32_t a = rec[16] == 0 ? AddWrapped(Random(360), angle) : angle;
        const StrokePoint end = StrokeEnd(p.x, p.y, length, a);
        SetDrawColor(color.blue, color.green, color.red);
        StepProgress();
        DrawLineSeamless(p.x, p.y, end.x, end.y);
    }
    CompositeLayer(g_layer);
}

// Points: 3 variant, 4 amount, 5 thickness, 6..8 colour, 9..12 composite,
// 13 fixedColors, 14 hardness.
void RunPoints(EffectRecord& rec) {
    BeginStrokes(rec, 9, 5, 14, -1);
    const int32_t amount = rec[4];
    SetItemProgress(amount);
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    // The margin of the clipped form is the radius actually drawn (1..64).
    const int32_t t = BrushRadius();
    for (int32_t i = 0; i < amount; ++i) {
        const ItemColor color = DrawItemColor(rec[6], rec[7], rec[8], rec[13] != 0);
        SetDrawColor(color.blue, color.green, color.red);
        StepProgress();
        if (g_seamless == 1) {
            const int32_t y = Random(h);
            const int32_t x = Random(w);
            PlotBrushWrap(x, y);
        } else {
            const int32_t y = Random(t + h) - t;
            const int32_t x = Random(t + w) - t;
            PlotBrushClip(x, y);
        }
    }
    CompositeLayer(g_layer);
}

// Circles: as Lines with 5 maxRadius, 6 additionalValue and 16 filled.
void RunCircles(EffectRecord& rec) {
    BeginStrokes(rec, 11, 7, 17, 18);
    const int32_t step = rec[18];
    const int32_t amount = rec[4], maxRadius = rec[5], additional = rec[6];
    SetItemProgress(amount);
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    for (int32_t i = 0; i < amount; ++i) {
        const ItemColor color = DrawItemColor(rec[8], rec[9], rec[10], rec[15] != 0);
        const int32_t cx = Random(w);
        const int32_t cy = Random(h);
        SetDrawColor(color.blue, color.green, color.red);
        StepProgress();
        // Both words are at most big - 1, so r stays below 65535; its square
        // needs 64 bits.
        const int32_t r = Random(maxRadius) + additional;
        if (rec[16] == 0) {
            WalkCircleOutline(cx, cy, r, step, PlotBrushSeamless);
        } else {
            const int64_t r2 = int64_t(r) * r;
            for (int32_t j = 1 - r; j <= r - 1; ++j) {
                const auto a = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(r2 - int64_t(j) * j))));
                DrawLineSeamless(cx - a, cy + j, cx + a, cy + j);
            }
        }
    }
    CompositeLayer(g_layer);
}

// Rectangles: as Lines with 5 width, 6 height and 16 filled (exactly 1 fills).
void RunRectangles(EffectRecord& rec) {
    BeginStrokes(rec, 11, 7, 17, 18);
    const int32_t amount = rec[4], rw = rec[5], rh = rec[6];
    SetItemProgress(amount);
    for (int32_t i = 0; i < amount; ++i) {
        const ItemColor color = DrawItemColor(rec[8], rec[9], rec[10], rec[15] != 0);
        const StrokePoint corner = RandomStart(rw, rw, rh, rh);
        const int32_t x = corner.x, y = corner.y;
        SetDrawColor(color.blue, color.green, color.red);
        StepProgress();
        if (rec[16] == 1) {
            for (int32_t j = 0; j < rh; ++j) DrawLineSeamless(x, y + j, x + rw, y + j);
        } else {
            DrawLineSeamless(x, y, x, y + rh);
            DrawLineSeamless(x, y, x + rw, y);
            DrawLineSeamless(x + rw, y, x + rw, y + rh);
            DrawLineSeamless(x, y + rh, x + rw, y + rh);
        }
    }
    CompositeLayer(g_layer);
}

// Lines, Circles and Rectangles share their layout except words 5, 6 and 16.
constexpr std::array<WordDesc, 16> LineLikeWords(WordDesc word5, WordDesc word6, WordDesc word16) {
    return {{
        {3, "variant", 0, kNoClamp},         {4, "amount", 80, kNoClamp},
        word5,                               word6,
        {7, "thickness", 1, kNoClamp},       {8, "red", 255, kNoClamp},
        {9, "green", 255, kNoClamp},         {10, "blue", 255, kNoClamp},
        {11, "transparency", 255, kNoClamp}, {12, "xOffset", 0, kClampOffsetX},
        {13, "yOffset", 0, kClampOffsetY},   {14, "blendCode", 0, kNoClamp},
        {15, "fixedColors", 0, kNoClamp},    word16,
        {17, "hardness", 50, kNoClamp},      {18, "step", 1, kNoClamp},
    }};
}

constexpr auto kLinesWords = LineLikeWords({5, "length", 40, kBigMinusOne}, {6, "angle", 45, kNoClamp},
                                           {16, "lock", 0, kNoClamp});
constexpr auto kCirclesWords = LineLikeWords({5, "maxRadius", 40, kBigMinusOne},
                                             {6, "additionalValue", 0, kBigMinusOne},
                                             {16, "filled", 0, kNoClamp});
constexpr auto kRectanglesWords = LineLikeWords({5, "width", 20, kBigMinusOne},
                                                {6, "height", 20, kBigMinusOne},
                                                {16, "filled", 0, kNoClamp});

constexpr WordDesc kPointsWords[] = {
    {3, "variant", 0, kNoClamp},        {4, "amount", 250, kNoClamp},
    {5, "thickness", 1, kNoClamp},      {6, "red", 255, kNoClamp},
    {7, "green", 255, kNoClamp},        {8, "blue", 255, kNoClamp},
    {9, "transparency", 255, kNoClamp}, {10, "xOffset", 0, kClampOffsetX},
    {11, "yOffset", 0, kClampOffsetY},  {12, "blendCode", 0, kNoClamp},
    {13, "fixedColors", 0, kNoClamp},   {14, "hardness", 50, kNoClamp},
};

constexpr KindDesc kStrokeKinds[] = {
    {1, 76, kLinesWords, RunLines},
    {43, 60, kPointsWords, RunPoints},
    {2, 76, kCirclesWords, RunCircles},
    {3, 76, kRectanglesWords, RunRectangles},
};

}  // namespace

std::span<const KindDesc> StrokeKinds() { return kStrokeKinds; }
