// The four-tap mix of the samplers' rows (SampleRow, samplers.h): the taps
// of a run of positions, taken apart once, and the loops that mix them. The
// plain loop is the rule; the SSE2 and AVX2 forms (samplers_x86.cpp) give
// the same bytes.
#pragma once

#include <cstdint>

// The taps of up to kMax positions: the layer pixel index of the first tap
// in the first row and in the second row, the step from each to the second
// column, the fractions (0..255).
struct RowTapsOut {
    static constexpr int32_t kMax = 256;
    int32_t at[kMax], below[kMax], right[kMax], fx[kMax], fy[kMax];
};

// out[i] for i = first .. n - 1: bytes 0..2 the taps mixed with 8 fractional
// bits as the samplers mix them, byte 3 that of keep[i] (nullptr: out's
// own).
void MixTapsPlain(const uint32_t* src, const RowTapsOut& t, int32_t first, const uint32_t* keep, uint32_t* out,
                  int32_t n);
#if defined(__x86_64__)
void MixTapsSse2(const uint32_t* src, const RowTapsOut& t, int32_t first, const uint32_t* keep, uint32_t* out,
                 int32_t n);
void MixTapsAvx2(const uint32_t* src, const RowTapsOut& t, int32_t first, const uint32_t* keep, uint32_t* out,
                 int32_t n);
#endif
