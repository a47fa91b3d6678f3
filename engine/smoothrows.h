// The blocks of the smoothing passes in place (BlurPass, HardBlurPass).
//
// A pass goes through bands of kSmoothBandRows rows in steps: at step s,
// row r of a band (counted from the band's first row) computes pixel s - r.
// Every pixel a step computes has its left neighbour and its upper one in
// the band from the step before, and its right and lower ones still to
// come, so the rows of a band can go side by side, a pixel apart, and a
// range of steps is still a valid order of the pass: each row done over its
// pixels of those steps, rows in order. A band has width + kSmoothBandRows
// - 1 steps.
#pragma once

#include <cstdint>

constexpr int32_t kSmoothBandRows = 8;

// Rows 0 .. rows - 1 of the band from row y0 of plane at steps s0 .. s1 - 1:
// the soft form (hard false) or the hard form, wrapped edges (wrap) or
// clamped, exactly as the pass by rule gives them once every block left of
// this one and every band above it has run as far. partial has room for a
// row of 16-bit entries (width x 4).
void SmoothBlock(bool hard, bool wrap, uint8_t* plane, int32_t y0, int32_t rows, int32_t s0, int32_t s1,
                 uint16_t* partial);
