// Conversions whose roundings are part of the effects' definitions.
#pragma once

#include <cstdint>

// Truncation toward zero. NaN and values outside the int32 range give
// INT32_MIN, the processor's "integer indefinite" that the original float
// conversions produced.
inline int32_t TruncToInt32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

inline int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
