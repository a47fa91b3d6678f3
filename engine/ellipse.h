// Filled ellipses in a plane of the current canvas, span by span: the
// freehand editor's filled-ellipse tool and Pattern's circles.
#pragma once

#include <cstdint>

// Half-axes above this are drawn as this: twice the largest canvas side, so
// every ellipse a caller can mean is drawn as given, and the error terms of
// the walk stay far inside 64 bits.
constexpr int32_t kMaxEllipseRadius = 65535;

// Fills the ellipse centred at (cx, cy) with half-axes rx and ry, setting
// whole 32-bit pixels of `plane` to value (byte 0 = the low byte). A row of
// half-width n covers cx - n + 1 .. cx + n, so a half-width of 0 draws
// nothing. With wrap, pixels outside the canvas are brought in by whole
// canvas periods; otherwise they are skipped. A negative half-axis draws
// nothing.
void FillEllipse(uint8_t* plane, bool wrap, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value);
