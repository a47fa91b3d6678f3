// Helpers shared by the generators that are not brush primitives: the common
// start of a stroke or curve generator, item colours, start points and
// stroke ends. The order of the random draws each one makes is part of every
// picture.
#pragma once

#include <cstdint>

#include "descriptor.h"
#include "record.h"

// The descriptor rows of the words every brush item generator has in this
// order: thickness 1, a white colour, the composite part (Add) and fixed
// colours off.
#define VE_BRUSH_ITEM_WORDS(R)                                                                  \
    VE_WORD(R, thickness, 1), VE_RGB_WORDS(R, color, 255, 255, 255),                            \
        VE_COMPOSITE_WORDS(R, composite, kBlendAdd), VE_WORD(R, fixedColors, 0)

struct StrokePoint {
    int32_t x;
    int32_t y;
};

// The end of a stroke of the given length from (x, y) at an angle in degrees
// (0 points down the image, 90 to the right): (trunc(x + L sin a),
// trunc(y + L cos a)) in double precision, truncated toward zero.
StrokePoint StrokeEnd(int32_t x, int32_t y, double length, int32_t degrees);

// The common start of a stroke or curve generator: the composite inputs
// loaded, the layer cleared, the generator seeded with the variant, the
// brush set from thickness and hardness (and the line step, where the kind
// has one) and built, and a stamp batch opened (brush.h).
void BeginStrokes(const CompositeWords& composite, int32_t variant, int32_t thickness, int32_t hardness);
void BeginStrokes(const CompositeWords& composite, int32_t variant, int32_t thickness, int32_t hardness,
                  int32_t step);
// Their common end: the stamp batch drawn and the layer composited.
void EndStrokes();

// A random item colour: three Random(255) draws, the first for blue, then
// green, then red; each channel is draw + word - 255, raised to 0.
Rgb RandomItemColor(const Rgb& words);
// The colour of one item: the three draws of RandomItemColor, always made;
// with fixed colours the words themselves.
Rgb DrawItemColor(const Rgb& words, bool fixedColors);
// One random channel from its draw: draw + word - 255, at least 0.
int32_t RandomChannel(int32_t draw, int32_t word);

// The start point of an item: x = Random(w), then y = Random(h) when the
// entry is seamless; otherwise x = Random(marginX + w) - shiftX, then
// y = Random(marginY + h) - shiftY, so items may start outside the image.
StrokePoint RandomStart(int32_t marginX, int32_t shiftX, int32_t marginY, int32_t shiftY);
