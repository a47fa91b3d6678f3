// Bilinear samplers and the textured triangle.
//
// The resampling effects copy the image into g_layer, work out a source
// position in layer pixels for every destination pixel of g_image and let a
// sampler read the layer there:
//
//   SampleWrap (x, y)              wrap,  writes at g_sampleCursor, cursor += 4
//   SampleWrapAt (offset, x, y)    wrap,  writes at the byte offset given
//   SampleWrapHere (x, y)          wrap,  writes at g_sampleCursor, cursor kept
//   SampleClamp (x, y)             clamp, writes at g_sampleCursor, cursor += 4
//   SampleBlack (x, y)             black outside, at g_sampleCursor, cursor += 4
//   TexturedTriangle (a, b, c)     fills a triangle by SampleWrap
//
// Integer coordinates are pixel positions. The four taps around (x, y) are
// each passed through the index rule on their own and mixed with weights of
// 8 fractional bits; only bytes 0..2 of the destination are written.
//
// g_sampleCursor serves callers on the calling thread only. Passes split over
// bands (parallel.h) cannot share one cursor: they build a LayerSampler and
// pass each destination themselves.
//
// Any float is a valid position: the floor is taken in double, the wrap is a
// true modulo, a huge position is reduced before any integer conversion, and a
// position with a non-finite coordinate counts as lying outside the layer,
// which writes black whatever the rule.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "imagestore.h"
#include "parallel.h"

// Byte offset in g_image where the cursor-based samplers write.
extern int32_t g_sampleCursor;

enum class SampleEdge : uint8_t { Wrap, Clamp, Black };

// A sampler over the layer of the current canvas, for loops that run in
// bands: the canvas globals are read once, and each call names its
// destination.
struct LayerSampler {
    const uint8_t* src = g_layer;
    int64_t w = g_canvasWidth;
    int64_t h = g_canvasHeight;
    int64_t stride = int64_t(g_canvasWidth) * 4;

    template <SampleEdge E>
    void Sample(uint8_t* dst, float x, float y) const;

private:
    // Past this, a floor may not fit the integer paths; such positions take
    // the slow path, which reduces them first.
    static constexpr double kNear = 1073741824.0;

    template <SampleEdge E>
    void Mix(uint8_t* dst, int64_t ix, int64_t iy, int32_t fx, int32_t fy) const;
    template <SampleEdge E>
    void SampleFar(uint8_t* dst, float x, float y, double ix, double iy) const;
};

void SampleWrap(float x, float y);
void SampleWrapAt(int32_t offset, float x, float y);
void SampleWrapHere(float x, float y);
void SampleClamp(float x, float y);
void SampleBlack(float x, float y);

// A corner of a textured triangle: (x, y) on the canvas, (u, v) in the layer,
// both in pixels.
struct TexVertex {
    float x, y, u, v;
};

// Fills the triangle abc of g_image with the layer mapped affinely onto it
// (rows and columns wrap into the canvas). Every named quantity is a float;
// each formula is evaluated in double from its float operands and rounded
// once when stored. A span of a degenerate triangle (its middle vertex on the
// long edge) has texture gradients of 0; a triangle with a vertex that is not
// finite or lies beyond 2^24 pixels draws nothing.
void TexturedTriangle(TexVertex a, TexVertex b, TexVertex c);
// The pixels of the triangles whose wrapped rows lie in rowBegin .. rowEnd -
// 1, each left as TexturedTriangle for every triangle in turn leaves it,
// sampled as rows (SampleRow), the cursor untouched: bands of rows may draw
// the same triangles at the same time. With Keep the other pixels of those
// rows stay as they are; with FromLayer the rows end as they would over an
// image copied from the layer: the pixels no triangle covers are copied
// from it, and the sampled ones take its byte 3.
enum class Uncovered { Keep, FromLayer };
void TexturedTrianglesRows(std::span<const std::array<TexVertex, 3>> triangles, int32_t rowBegin, int32_t rowEnd,
                           Uncovered uncovered = Uncovered::Keep);
// The byte offset of the last pixel TexturedTriangle would draw, -1 for none.
int64_t LastTexturedPixel(TexVertex a, TexVertex b, TexVertex c);

// Every pixel (x, y) of g_image sampled by the edge rule E from the layer at
// the position position(x, y, u, v) gives, in bands of rows worth a thread
// at rowBytes a row (parallel.h). Neither the cursor nor the progress moves.
template <SampleEdge E, class Position>
void SampleEveryPixel(int64_t rowBytes, Position&& position) {
    const LayerSampler sampler;
    ForEachBand(g_canvasHeight, RowsPerBand(rowBytes), [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            uint8_t* row = g_image + g_rowOffsets[y];
            for (int32_t x = 0; x < g_canvasWidth; ++x) {
                float u, v;
                position(x, y, u, v);
                sampler.Sample<E>(row + int64_t(x) * 4, u, v);
            }
        }
    });
}

// A row of destinations sampled at once: pixel i of dst (n pixels) from the
// layer at (u[i], v[i]) by the edge rule E (Wrap or Clamp), exactly as
// LayerSampler::Sample writes it. Byte 3 of each pixel is that of `keep` (n
// pixels, not overlapping dst; nullptr: dst's own), so that a pass which
// moved the image into the layer keeps it. The positions are taken apart
// into taps and fractions by a loop compiled per vector form (bytevec.h) and
// the four taps mixed by the forms of samplerows.h; a run of positions with
// one far outside the layer, or not finite, is sampled pixel by pixel
// instead. Neither the cursor nor the progress moves.
template <SampleEdge E>
void SampleRow(const float* u, const float* v, int32_t n, uint8_t* dst, const uint8_t* keep = nullptr);

// x x x in single precision.
inline float Square(float x) { return x * x; }

// ---------------------------------------------------------------- inline

namespace sampler_detail {

// i brought into 0 .. n - 1 by whole periods: one step for the positions the
// effects produce (within a period of the canvas), a division only beyond.
inline int64_t Wrap(int64_t i, int64_t n) {
    if (i >= n) {
        i -= n;
        if (i >= n) i %= n;
    } else if (i < 0) {
        i += n;
        if (i < 0) {
            i %= n;
            if (i < 0) i += n;
        }
    }
    return i;
}

inline int64_t Clamp(int64_t i, int64_t n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

// floor(256 x (v - floor v)), 0..255, for a float v and its floor. v - floor v
// is exact in double except for a negative v so close to 0 that 1 + v rounds
// to 1; rounding to nearest never crosses a multiple of 1/256 otherwise, so
// that one case is the only one to bring back to 255.
inline int32_t Fraction(float v, double floorV) {
    const int32_t f = static_cast<int32_t>((double(v) - floorV) * 256);
    return f > 255 ? 255 : f;
}

}  // namespace sampler_detail

template <SampleEdge E>
inline void LayerSampler::Mix(uint8_t* dst, int64_t ix, int64_t iy, int32_t fx, int32_t fy) const {
    using namespace sampler_detail;
    static const uint8_t kBlack[4] = {0, 0, 0, 0};
    const uint8_t *p00, *p10, *p01, *p11;
    if constexpr (E == SampleEdge::Black) {
        const bool x0 = static_cast<uint64_t>(ix) < static_cast<uint64_t>(w);
        const bool x1 = static_cast<uint64_t>(ix + 1) < static_cast<uint64_t>(w);
        const bool y0 = static_cast<uint64_t>(iy) < static_cast<uint64_t>(h);
        const bool y1 = static_cast<uint64_t>(iy + 1) < static_cast<uint64_t>(h);
        // Offsets first: a pointer is formed only for a tap inside.
        const int64_t o00 = iy * stride + ix * 4;
        p00 = x0 && y0 ? src + o00 : kBlack;
        p10 = x1 && y0 ? src + o00 + 4 : kBlack;
        p01 = x0 && y1 ? src + o00 + stride : kBlack;
        p11 = x1 && y1 ? src + o00 + stride + 4 : kBlack;
    } else {
        int64_t c0, c1, q0, q1;
        if constexpr (E == SampleEdge::Wrap) {
            c0 = Wrap(ix, w);
            c1 = c0 + 1 == w ? 0 : c0 + 1;
            q0 = Wrap(iy, h);
            q1 = q0 + 1 == h ? 0 : q0 + 1;
        } else {
            c0 = Clamp(ix, w);
            c1 = Clamp(ix + 1, w);
            q0 = Clamp(iy, h);
            q1 = Clamp(iy + 1, h);
        }
        const uint8_t* r0 = src + q0 * stride;
        const uint8_t* r1 = src + q1 * stride;
        p00 = r0 + c0 * 4;
        p10 = r0 + c1 * 4;
        p01 = r1 + c0 * 4;
        p11 = r1 + c1 * 4;
    }
    const int32_t gx = 256 - fx, gy = 256 - fy;
    for (int k = 0; k < 3; ++k) {
        const int32_t top = ((p00[k] * gx + p10[k] * fx) * gy) >> 8;
        const int32_t bottom = ((p01[k] * gx + p11[k] * fx) * fy) >> 8;
        dst[k] = static_cast<uint8_t>((top + bottom) >> 8);
    }
}

template <SampleEdge E>
void LayerSampler::SampleFar(uint8_t* dst, float x, float y, double ix, double iy) const {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        dst[0] = dst[1] = dst[2] = 0;
        return;
    }
    // A float this far out is an integer: its fraction is 0. Wrapping takes
    // the exact remainder in double; clamping and the black test keep their
    // answer when the index is first brought next to the canvas.
    auto reduce = [](double i, int64_t n) -> int64_t {
        if (std::fabs(i) < kNear) return static_cast<int64_t>(i);
        if constexpr (E == SampleEdge::Wrap) {
            double r = std::fmod(i, static_cast<double>(n));
            if (r < 0) r += static_cast<double>(n);
            return static_cast<int64_t>(r);
        } else {
            return i < 0 ? -2 : n + 1;
        }
    };
    Mix<E>(dst, reduce(ix, w), reduce(iy, h), sampler_detail::Fraction(x, ix), sampler_detail::Fraction(y, iy));
}

template <SampleEdge E>
inline void LayerSampler::Sample(uint8_t* dst, float x, float y) const {
    const double ix = std::floor(double(x)), iy = std::floor(double(y));
    // Also false for NaN and the infinities.
    if (!(std::fabs(ix) < kNear && std::fabs(iy) < kNear)) [[unlikely]] {
        SampleFar<E>(dst, x, y, ix, iy);
        return;
    }
    Mix<E>(dst, static_cast<int64_t>(ix), static_cast<int64_t>(iy), sampler_detail::Fraction(x, ix),
           sampler_detail::Fraction(y, iy));
}
