// The vector forms of the blend modes, whose rules are the one-line modes of
// composite.cpp: sixteen bytes at a time in 16-bit lanes (SSE2), Screen,
// Overlay and Shade also 64 at a time (AVX-512).
#pragma once

#include <cstdint>

// dst[i] = blend(src[i], dst[i]) for the n pixels of a run by blend code
// `mode` at `opacity` (0..255), byte 3 of dst kept, exactly as the modes'
// rules; src and dst do not overlap. Returns how many pixels it blended: n,
// or 0 for the Value and Color modes (hsvrows.h) and where the processor has
// no vector form.
int64_t BlendRunVector(int32_t mode, const uint8_t* src, uint8_t* dst, int64_t n, int32_t opacity);
