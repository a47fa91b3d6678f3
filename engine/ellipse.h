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

// The two-region walk of an ellipse centred at (cx, cy) with half-axes rx and
// ry (both limited to kMaxEllipseRadius), in 64-bit integers: exactly the
// 32-bit walk where that one does not overflow. At every step it calls
// step(right, left, lower, upper): the row pair cy + k (lower) and cy - k
// (upper) of half-width n, right = cx + n and left = cx - n. FillEllipse
// fills the spans between the ends, the freehand editor's outline stamps the
// four corners.
template <class Step>
void WalkEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, Step&& step) {
    const int64_t a = rx > kMaxEllipseRadius ? kMaxEllipseRadius : rx;
    const int64_t b = ry > kMaxEllipseRadius ? kMaxEllipseRadius : ry;
    const int64_t e = 2 * b * b, f = 2 * a * a, g = 4 * a * a;
    int64_t h = 4 * b * b * a, sum = 0, n = a, left = cx - a, right = cx + a, k = 0;
    int64_t m = ((b * b) >> 1) + f - e * a;
    int64_t t = ((a * a) >> 1) + e - h;
    while (t < 0) {
        step(right, left, cy + k, cy - k);
        sum += g;
        if (m >= 0) {
            ++left;
            --right;
            --n;
            m = m + sum + 2 * e + f - h;
            t = t + 3 * e + sum - h;
            h -= 2 * e;
        } else {
            m = m + sum + f;
            t = t + sum;
        }
        ++k;
    }
    int64_t xr = cx + n, xl = cx - n, u = cy + k, d = cy - k;
    do {
        step(xr, xl, u, d);
        if (t < 0) {
            ++u;
            --d;
            t = t + 3 * e + sum + g - h;
            sum += g;
        } else {
            t = t + 3 * e - h;
        }
        h -= 2 * e;
        --xr;
        ++xl;
        --n;
    } while (n >= 0);
}
