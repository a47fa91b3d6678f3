// The vector forms of the separable blurs' lines (GaussianBlur, BoxBlur),
// whose rules are in smoothing.cpp: the weighted line in 16, 32 and 64-byte
// forms and with the vector neural network instructions (pairs of taps
// multiplied and summed in one instruction), and the moving sums of the box
// with exact divisions by multiplication. Each gives the bytes of its rule
// for the part it does and returns where it stopped; the rule does the rest.
// On processors without SSE2 they do nothing.
#pragma once

#include <cstdint>

#include "divider.h"

// WeightedLine's bytes begin .. (returned) - 1.
int64_t WeightedLineVector(const uint8_t* const* taps, int32_t n, const int32_t* weights, const Divider& div,
                           int64_t begin, int64_t end, const uint8_t* keep, uint8_t* out);
// MovingRow's running totals (prefix, w + n entries of four) and its pixels
// 0 .. (returned) - 1; -1 when it made no totals.
int64_t MovingRowVector(const uint8_t* line, int64_t w, int32_t n, const Divider& div, uint32_t* prefix,
                        const uint8_t* keep, uint8_t* out);
// One row of MovingColumns: the sums s moved by add - sub (add not null) and
// the quotients of bytes 0 .. (returned) - 1 written to out, byte 3 kept.
int64_t MovingColumnRowVector(uint32_t* s, const uint8_t* add, const uint8_t* sub, const Divider& div, uint8_t* out,
                              int64_t bytes);

// BoxBlur with 16-bit sums (AVX-512) where n has an exact 16-bit divider:
// the row pass over one gathered line and the column pass over a band. false
// where there is no such form.
bool FindBoxDivider16(uint32_t n, Divider16& div);
void MovingRow16(const uint8_t* line, int64_t w, int32_t n, const Divider16& div, uint16_t* prefix,
                 const uint8_t* keep, uint8_t* out);
void MovingColumns16(const uint8_t* const* rows, int32_t n, const Divider16& div, int32_t y0, int32_t y1,
                     int64_t bytes, uint16_t* sum);
