#include "smoothrows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "bytevec.h"
#include "imagestore.h"

namespace {

// One pixel's four bytes, and two pixels', in 16-bit lanes.
typedef uint16_t Pixel16 __attribute__((vector_size(8)));
using Pair16 = Vec<16>::Words;

[[gnu::always_inline]] inline Pixel16 Widen(const uint8_t* p) {
    typedef uint8_t Bytes8 __attribute__((vector_size(8)));
    const Vec<16>::Uints one = {LoadVec<uint32_t>(p), 0, 0, 0};
    const Vec<16>::Bytes bytes = reinterpret_cast<Vec<16>::Bytes>(one), zero = {};
    const Bytes8 apart = __builtin_shufflevector(bytes, zero, 0, 16, 1, 17, 2, 18, 3, 19);
    return reinterpret_cast<Pixel16>(apart);
}
// The sixteen-bit lanes hold bytes (every value is a mean of bytes).
[[gnu::always_inline]] inline void Narrow(uint8_t* p, Pixel16 v) {
    const Pair16 both = __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7);
    StoreVec(p, reinterpret_cast<Vec<16>::Uints>(PackByteWords(both, both))[0]);
}

// The new value of a byte c from the sum s of its four neighbours.
template <bool Hard, bool Wrap, class V>
[[gnu::always_inline]] inline V Smoothed(V s, V c) {
    if constexpr (Hard) return s >> 2;
    else if constexpr (Wrap) return (s >> 3) + (c >> 1);
    else return ((s >> 2) + c) >> 1;
}

// Bytes b0 .. b1 - 1 (whole pixels) of row y, once the bytes left of b0 in
// the row and the row above (up to b1) are new and the rest still old.
// partial holds b1 - b0 entries. At the wrapped edges the reads fall where
// they fall in the plane, which gives exactly the mix of old and new values
// that the pass by rule gives.
template <bool Hard, bool Wrap>
void RowSpan(uint8_t* plane, int32_t y, int32_t b0, int32_t b1, uint16_t* partial) {
    const int32_t h = g_canvasHeight, stride = g_imageStride;
    uint8_t* row = plane + g_rowOffsets[y];
    const uint8_t* up = y > 0 ? row - stride : (Wrap ? plane + g_rowOffsets[h - 1] : row);
    const uint8_t* down = y < h - 1 ? row + stride : (Wrap ? plane : row);
    // Bytes of the first and last pixel (the same pixel when w is 1).
    auto edge = [&](int32_t b) {
        const int32_t left = b >= 4 ? row[b - 4] : (Wrap ? row[b + stride - 4] : row[b]);
        const int32_t right = b < stride - 4 ? row[b + 4] : (Wrap ? row[b - stride + 4] : row[b]);
        row[b] = static_cast<uint8_t>(Smoothed<Hard, Wrap>(left + right + up[b] + down[b], int32_t(row[b])));
    };
    if (b0 == 0)
        for (int32_t b = 0; b < std::min(4, stride); ++b) edge(b);
    // The pixels between the first and the last: everything but the left
    // neighbour is an old value, summed for the whole span first; then one
    // pixel after the other, its four bytes side by side, the new left pixel
    // feeding the next one.
    const int32_t m0 = std::max(b0, 4), m1 = std::min(b1, stride - 4);
    if (m1 > m0) {
        uint16_t* t = partial - m0;
        for (int32_t b = m0; b < m1; ++b) t[b] = static_cast<uint16_t>(row[b + 4] + up[b] + down[b]);
        Pixel16 left = Widen(row + m0 - 4);
        for (int32_t b = m0; b < m1; b += 4) {
            left = Smoothed<Hard, Wrap>(left + LoadVec<Pixel16>(t + b), Widen(row + b));
            Narrow(row + b, left);
        }
    }
    if (b1 == stride)
        for (int32_t b = std::max(4, stride - 4); b < stride; ++b) edge(b);
}

// Rows r0 .. r1 - 1 of the band from row y0 at steps s0 .. s1 - 1, row by row.
template <bool Hard, bool Wrap>
void BandRows(uint8_t* plane, int32_t y0, int32_t r0, int32_t r1, int32_t s0, int32_t s1, uint16_t* partial) {
    const int32_t w = g_canvasWidth;
    for (int32_t r = r0; r < r1; ++r) {
        const int32_t p0 = std::clamp(s0 - r, 0, w), p1 = std::clamp(s1 - r, 0, w);
        if (p0 < p1) RowSpan<Hard, Wrap>(plane, y0 + r, p0 * 4, p1 * 4, partial);
    }
}

constexpr int32_t kChunkSteps = 64;

// Half `part` of the pixels of a and b (four 16-bit lanes, 64 bits each)
// side by side: a's pixel j, b's pixel j, a's pixel j + 1, ...
template <int N, int Part, class V, size_t... I>
[[gnu::always_inline]] inline V InterleaveLanes(V a, V b, std::index_sequence<I...>) {
    typedef uint64_t Pixels __attribute__((vector_size(N)));
    constexpr int kPixels = N / 8;
    return reinterpret_cast<V>(__builtin_shufflevector(
        reinterpret_cast<Pixels>(a), reinterpret_cast<Pixels>(b),
        (Part * kPixels / 2 + int(I) / 2 + (I % 2 == 1 ? kPixels : 0))...));
}
template <int N, int Part, class V>
[[gnu::always_inline]] inline V Interleave(V a, V b) {
    return InterleaveLanes<N, Part>(a, b, std::make_index_sequence<N / 8>{});
}

// The steps of 2K rows of a band side by side, a chunk of steps at a time.
// Two rows share a vector (row 2k in the low half, 2k + 1 in the high half,
// a pixel behind), so K chains of two rows run side by side: each step's
// sum takes the pixel's new left neighbour from the vector of the step
// before, and its new upper one from the same vector (row 2k + 1) or the one
// before it (row 2k); the upper neighbours of the band's first row and every
// old value come from tables made for a chunk of steps before it runs.
template <bool Hard, bool Wrap>
struct SkewedSteps {
    // The old values a pair of rows reads at a step, in the order the
    // steps take them: for steps i = 0 .. n - 1 of a chunk, entry i of t
    // holds row a's pixel i (lanes 0..3, self points at it) and row b's
    // pixel i one behind (lanes 4..7, other points at it): the old right and
    // lower neighbours, plus the upper ones for the band's first row (above
    // not null); entry i of c the pixels themselves, halved for the wrap form
    // (the hard form needs none). N bytes of each row at a time.
    template <int N>
    [[gnu::always_inline]] static void Tables(const uint8_t* self, const uint8_t* below, const uint8_t* above,
                                              const uint8_t* other, const uint8_t* otherBelow, int32_t n,
                                              uint16_t* t, uint16_t* c) {
        using Half = typename Vec<N / 2>::Bytes;
        using Words = typename Vec<N>::Words;
        constexpr int32_t kPixels = N / 8;
        auto widen = [](const uint8_t* p) __attribute__((always_inline)) {
            return __builtin_convertvector(LoadVec<Half>(p), Words);
        };
        auto own = [](Words v) __attribute__((always_inline)) { return Wrap ? v >> 1 : v; };
        // The next chunk's pixels, from the cache levels further out.
        for (int32_t b = 0; b < kChunkSteps * 4; b += 64) {
            __builtin_prefetch(self + n * 4 + b);
            __builtin_prefetch(below + n * 4 + b);
            __builtin_prefetch(other + n * 4 + b);
            __builtin_prefetch(otherBelow + n * 4 + b);
        }
        int32_t i = 0;
        for (; i + kPixels <= n; i += kPixels) {
            Words a = widen(self + i * 4 + 4) + widen(below + i * 4);
            if (above) a += widen(above + i * 4);
            const Words b = widen(other + i * 4 + 4) + widen(otherBelow + i * 4);
            StoreVec(t + i * 8, Interleave<N, 0>(a, b));
            StoreVec(t + i * 8 + N / 2, Interleave<N, 1>(a, b));
            if constexpr (!Hard) {
                const Words ca = own(widen(self + i * 4)), cb = own(widen(other + i * 4));
                StoreVec(c + i * 8, Interleave<N, 0>(ca, cb));
                StoreVec(c + i * 8 + N / 2, Interleave<N, 1>(ca, cb));
            }
        }
        for (; i < n; ++i) {
            Pixel16 a = Widen(self + i * 4 + 4) + Widen(below + i * 4);
            if (above) a += Widen(above + i * 4);
            StoreVec(t + i * 8, a);
            StoreVec(t + i * 8 + 4, Widen(other + i * 4 + 4) + Widen(otherBelow + i * 4));
            if constexpr (!Hard) {
                StoreVec(c + i * 8, Wrap ? Widen(self + i * 4) >> 1 : Widen(self + i * 4));
                StoreVec(c + i * 8 + 4, Wrap ? Widen(other + i * 4) >> 1 : Widen(other + i * 4));
            }
        }
    }

    template <int N, int K>
    [[gnu::always_inline]] static void Steps(uint8_t* plane, int32_t y0, int32_t a, int32_t e) {
        constexpr int32_t R = 2 * K;
        const int32_t h = g_canvasHeight, stride = g_imageStride;
        uint8_t* row[R];
        const uint8_t* down[R];
        for (int32_t r = 0; r < R; ++r) {
            row[r] = plane + g_rowOffsets[y0 + r];
            down[r] = y0 + r < h - 1 ? row[r] + stride : (Wrap ? plane : row[r]);
        }
        const uint8_t* up = y0 > 0 ? row[0] - stride : (Wrap ? plane + g_rowOffsets[h - 1] : row[0]);
        alignas(64) uint16_t t[K][kChunkSteps * 8], c[K][kChunkSteps * 8];
        Pair16 left[K];
        for (int32_t k = 0; k < K; ++k)
            left[k] = __builtin_shufflevector(Widen(row[2 * k] + (a - 2 * k - 1) * 4),
                                              Widen(row[2 * k + 1] + (a - 2 * k - 2) * 4), 0, 1, 2, 3, 4, 5, 6, 7);
        const Pair16 zero = {};
        for (int32_t cs = a; cs < e; cs += kChunkSteps) {
            const int32_t n = std::min(kChunkSteps, e - cs);
            for (int32_t k = 0; k < K; ++k) {
                const int64_t a0 = int64_t(cs - 2 * k) * 4, b0 = a0 - 4;
                Tables<N>(row[2 * k] + a0, down[2 * k] + a0, k == 0 ? up + a0 : nullptr, row[2 * k + 1] + b0,
                          down[2 * k + 1] + b0, n, t[k], c[k]);
            }
            // One step: every chain's new vector from the vectors of the step before.
            auto step = [&](int32_t i) __attribute__((always_inline)) {
                Pair16 next[K];
                for (int32_t k = 0; k < K; ++k) {
                    const Pair16 old = LoadVec<Pair16>(t[k] + i * 8);
                    const Pair16 above = k == 0 ? __builtin_shufflevector(zero, left[0], 0, 1, 2, 3, 8, 9, 10, 11)
                                                : __builtin_shufflevector(left[k - 1], left[k], 4, 5, 6, 7, 8, 9, 10, 11);
                    const Pair16 sum = left[k] + old + above;
                    if constexpr (Hard) {
                        next[k] = sum >> 2;
                    } else {
                        const Pair16 self = LoadVec<Pair16>(c[k] + i * 8);
                        next[k] = Wrap ? (sum >> 3) + self : ((sum >> 2) + self) >> 1;
                    }
                }
                for (int32_t k = 0; k < K; ++k) left[k] = next[k];
            };
            // Two steps' vectors as bytes: row 2k's pixels in 32-bit lanes 0
            // and 2, row 2k + 1's in lanes 1 and 3.
            auto bytes = [](Pair16 first, Pair16 second) __attribute__((always_inline)) {
                return reinterpret_cast<Vec<16>::Uints>(PackByteWords(first, second));
            };
            // Four steps, then each row's four new pixels in one store: the
            // tables hold every value the steps read, so the stores may wait.
            int32_t i = 0;
            for (; i + 4 <= n; i += 4) {
                Pair16 first[K], second[K];
                step(i);
                for (int32_t k = 0; k < K; ++k) first[k] = left[k];
                step(i + 1);
                for (int32_t k = 0; k < K; ++k) second[k] = left[k];
                Vec<16>::Uints early[K];
                for (int32_t k = 0; k < K; ++k) early[k] = bytes(first[k], second[k]);
                step(i + 2);
                for (int32_t k = 0; k < K; ++k) first[k] = left[k];
                step(i + 3);
                const int32_t s = cs + i;
                for (int32_t k = 0; k < K; ++k) {
                    // Pixels s .. s + 3 of row 2k and s - 1 .. s + 2 of row 2k + 1.
                    const Vec<16>::Uints late = bytes(first[k], left[k]);
                    StoreVec(row[2 * k] + int64_t(s - 2 * k) * 4, __builtin_shufflevector(early[k], late, 0, 2, 4, 6));
                    StoreVec(row[2 * k + 1] + int64_t(s - 2 * k - 1) * 4,
                             __builtin_shufflevector(early[k], late, 1, 3, 5, 7));
                }
            }
            for (; i < n; ++i) {
                step(i);
                const int32_t s = cs + i;
                for (int32_t k = 0; k < K; ++k) {
                    Narrow(row[2 * k] + int64_t(s - 2 * k) * 4, __builtin_shufflevector(left[k], left[k], 0, 1, 2, 3));
                    Narrow(row[2 * k + 1] + int64_t(s - 2 * k - 1) * 4,
                           __builtin_shufflevector(left[k], left[k], 4, 5, 6, 7));
                }
            }
        }
    }

    // Rows 0 .. rows - 1 of the band from row y0 at steps s0 .. s1 - 1.
    template <int N>
    [[gnu::always_inline]] static int Run(uint8_t* plane, int32_t y0, int32_t rows, int32_t s0, int32_t s1,
                                          uint16_t* partial) {
        const int32_t w = g_canvasWidth, h = g_canvasHeight;
        const int32_t paired = rows & ~1;
        // The steps at which every row of the pairs is inside (neither its
        // first nor its last pixel); not when the band is the whole plane
        // and wraps, whose last row reads the first one's new values.
        const int32_t a = std::max(s0, paired), e = std::min(s1, w - 1);
        if (paired > 0 && a < e && !(Wrap && rows == h)) {
            BandRows<Hard, Wrap>(plane, y0, 0, paired, s0, a, partial);
            switch (paired / 2) {
                case 1: Steps<N, 1>(plane, y0, a, e); break;
                case 2: Steps<N, 2>(plane, y0, a, e); break;
                case 3: Steps<N, 3>(plane, y0, a, e); break;
                default: Steps<N, 4>(plane, y0, a, e); break;
            }
            BandRows<Hard, Wrap>(plane, y0, 0, paired, e, s1, partial);
            BandRows<Hard, Wrap>(plane, y0, paired, rows, s0, s1, partial);
            return 0;
        }
        BandRows<Hard, Wrap>(plane, y0, 0, rows, s0, s1, partial);
        return 0;
    }
};

}  // namespace

void SmoothBlock(bool hard, bool wrap, uint8_t* plane, int32_t y0, int32_t rows, int32_t s0, int32_t s1,
                 uint16_t* partial) {
    if (hard) {
        if (wrap) RunWidest<SkewedSteps<true, true>>(plane, y0, rows, s0, s1, partial);
        else RunWidest<SkewedSteps<true, false>>(plane, y0, rows, s0, s1, partial);
    } else {
        if (wrap) RunWidest<SkewedSteps<false, true>>(plane, y0, rows, s0, s1, partial);
        else RunWidest<SkewedSteps<false, false>>(plane, y0, rows, s0, s1, partial);
    }
}
