/*
 * Helpers shared by the stroke generators. BeginStrokes loads the composite words, clears the
 * layer, seeds the random source from the variant, builds the brush and opens a stamp batch, and
 * EndStrokes closes the batch and composites the layer. Between the two calls, the color and start
 * helpers take random draws in a fixed order.
 */
#include "generators.h"

#include <cmath>

#include "brush.h"
#include "composite.h"
#include "fixmath.h"
#include "imagestore.h"
#include "random.h"

StrokePoint StrokeEnd(int32_t x, int32_t y, double length, int32_t degrees) {
    const double theta = degrees * kRadiansPerDegree;
    return {TruncToInt32(x + length * std::sin(theta)), TruncToInt32(y + length * std::cos(theta))};
}

void BeginStrokes(const CompositeWords& composite, int32_t variant, int32_t thickness, int32_t hardness) {
    LoadComposite(composite);
    ClearLayer();
    SetRandomSeed(variant);
    SetBrushFromRecord(thickness, hardness);
    BuildBrush();
    OpenStampBatch();
}

void EndStrokes() {
    CloseStampBatch();
    CompositeLayer(g_layer);
}

void BeginStrokes(const CompositeWords& composite, int32_t variant, int32_t thickness, int32_t hardness,
                  int32_t step) {
    g_lineStep = step;
    BeginStrokes(composite, variant, thickness, hardness);
}

int32_t RandomChannel(int32_t draw, int32_t word) {
    // Moves the draw down by 255 - word and clamps it at 0. Word 255 keeps the draw as it is, and
    // word 200 turns a draw of 100 into 45.
    const int64_t v = int64_t(draw) + word - 255;
    return v < 0 ? 0 : static_cast<int32_t>(v);
}

Rgb RandomItemColor(const Rgb& words) {
    // The draws run blue, green, red, and that order is part of every seeded picture.
    const int32_t forBlue = Random(255);
    const int32_t forGreen = Random(255);
    const int32_t forRed = Random(255);
    return {RandomChannel(forRed, words.red), RandomChannel(forGreen, words.green), RandomChannel(forBlue, words.blue)};
}

Rgb DrawItemColor(const Rgb& words, bool fixedColors) {
    // The three draws are taken even when fixedColors is set, so later draws keep their positions.
    const Rgb random = RandomItemColor(words);
    return fixedColors ? words : random;
}

StrokePoint RandomStart(int32_t marginX, int32_t shiftX, int32_t marginY, int32_t shiftY) {
    StrokePoint p;
    if (g_seamless == 1) {
        p.x = Random(g_canvasWidth);
        p.y = Random(g_canvasHeight);
    } else {
        p.x = Random(marginX + g_canvasWidth) - shiftX;
        p.y = Random(marginY + g_canvasHeight) - shiftY;
    }
    return p;
}
