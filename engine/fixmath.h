// Conversions whose roundings are part of the effects' definitions.
#pragma once

#include <cstdint>

// pi / 180.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Truncation toward zero. NaN and values outside the int32 range give
// INT32_MIN, the processor's "integer indefinite" that the original float
// conversions produced.
inline int32_t TruncToInt32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

inline int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A value computed in 64 bits, limited to the int32 range: products of
// hand-made words never wrap around.
inline int32_t SaturateToInt32(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v));
}

// a + b with the wrap-around of 32-bit arithmetic: step counters and angles
// from hand-made records (INT32_MIN, INT32_MAX) never overflow.
inline int32_t AddWrapped(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t StepCounterNext(int32_t counter) { return AddWrapped(counter, 1); }
