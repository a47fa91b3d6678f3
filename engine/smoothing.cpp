#include "smoothing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bytevec.h"
#include "composite.h"
#include "divider.h"
#include "executor.h"
#include "fixmath.h"
#include "imagestore.h"
#include "parallel.h"
#include "samplers.h"
#include "smoothrows.h"

int32_t g_gaussKernel[kGaussKernelSize];

namespace {

// The largest radius whose window (2 x (radius + 1) taps) fits the kernel.
constexpr int32_t kMaxRadius = kGaussKernelSize / 2 - 1;

// A negative radius (only a hand-made record carries one) counts as 0, one
// above the kernel's room as the largest; neither is written anywhere.
int32_t RunRadius(int32_t radius) { return std::clamp(radius, 0, kMaxRadius); }

// The span of steps a block of a pass takes: wide enough that a block is
// worth handing to a thread, narrow enough that the band below can follow
// closely.
constexpr int32_t kSpanSteps = 64;

// One pass in place over every byte, in blocks (smoothrows.h): the bands of
// rows by spans of steps over threads as a wavefront, or in order on one
// thread, which keeps each block's rows in the cache. The progress bar steps
// once per row: before each band on one thread, after the pass otherwise.
void OnePass(uint8_t* plane, bool hard) {
    const int32_t h = g_canvasHeight, stride = g_imageStride;
    const bool wrap = g_seamless == 1;
    const int32_t bands = (h + kSmoothBandRows - 1) / kSmoothBandRows;
    const int32_t steps = g_canvasWidth + kSmoothBandRows - 1;
    const int32_t spans = (steps + kSpanSteps - 1) / kSpanSteps;
    auto block = [&](uint16_t* partial, int32_t band, int32_t span) {
        const int32_t y0 = band * kSmoothBandRows;
        SmoothBlock(hard, wrap, plane, y0, std::min(kSmoothBandRows, h - y0), span * kSpanSteps,
                    std::min(steps, (span + 1) * kSpanSteps), partial);
    };
    // Worth the threads when the plane holds two bands' worth of rows.
    if (ParallelThreads() > 1 && h > kSmoothBandRows && h >= 2 * RowsPerBand(stride)) {
        std::vector<std::vector<uint16_t>> partial(static_cast<size_t>(ParallelThreads()));
        ForEachWaveBlock(bands, spans, [&](int32_t worker, int32_t band, int32_t span) {
            std::vector<uint16_t>& mine = partial[static_cast<size_t>(worker)];
            if (mine.empty()) mine.resize(static_cast<size_t>(stride));
            block(mine.data(), band, span);
        });
        StepProgressTimes(h);
        return;
    }
    std::vector<uint16_t> partial(static_cast<size_t>(stride));
    for (int32_t band = 0; band < bands; ++band) {
        StepProgressTimes(std::min(kSmoothBandRows, h - band * kSmoothBandRows));
        for (int32_t span = 0; span < spans; ++span) block(partial.data(), band, span);
    }
}

// Source index of every position of a window running from -reach to
// n - 1 + reach: wrapped by whole turns or clamped into 0 .. n - 1.
std::vector<int32_t> WindowMap(int32_t n, int32_t reach) {
    std::vector<int32_t> map(static_cast<size_t>(n + 2 * reach));
    const bool wrap = g_seamless == 1;
    for (int32_t k = 0; k < n + 2 * reach; ++k) {
        int32_t i = k - reach;
        if (wrap) {
            i %= n;
            if (i < 0) i += n;
        } else {
            i = std::clamp(i, 0, n - 1);
        }
        map[static_cast<size_t>(k)] = i;
    }
    return map;
}

#if defined(__SSE2__)
// Sixteen 32-bit quotients as sixteen bytes, byte 3 of every pixel taken
// from keep instead, stored at out.
inline void StoreBytes(const Divider& div, const __m128i q[4], const uint8_t* keep, uint8_t* out) {
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(div.Div4(q[0]), div.Div4(q[1])),
                                           _mm_packs_epi32(div.Div4(q[2]), div.Div4(q[3])));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_and_si128(colour, bytes), _mm_andnot_si128(colour, old)));
}

// Bytes 0..15 of v as four vectors of 32-bit lanes.
inline void Widen32(__m128i v, __m128i out[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    out[0] = _mm_unpacklo_epi16(lo, zero);
    out[1] = _mm_unpackhi_epi16(lo, zero);
    out[2] = _mm_unpacklo_epi16(hi, zero);
    out[3] = _mm_unpackhi_epi16(hi, zero);
}
#endif

#if defined(__x86_64__)
// The AVX2 form of Divider::Div4 and StoreBytes, for eight lanes and 32
// bytes. The 256-bit (and 512-bit) unpacks and packs work within each
// 128-bit lane, so packing undoes the order the unpacks made.
__attribute__((target("avx2"))) inline __m256i Div8(const Divider& div, __m256i s) {
    const __m256i mul = _mm256_set1_epi32(static_cast<int32_t>(div.m));
    const __m128i shift = _mm_cvtsi32_si128(div.k);
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(s, mul), shift);
    const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(s, 32), mul), shift);
    return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

// WeightedLine's loop in 32-byte steps from i; returns where it stopped.
__attribute__((target("avx2"))) int64_t WeightedLineAvx2(const uint8_t* const* taps, int32_t n,
                                                         const int32_t* weights, const Divider& div, int64_t i,
                                                         int64_t end, const uint8_t* keep, uint8_t* out) {
    __m256i pairs[kGaussKernelSize / 2];
    for (int32_t p = 0; p < n / 2; ++p)
        pairs[p] = _mm256_set1_epi32(static_cast<int32_t>(uint32_t(weights[2 * p]) | uint32_t(weights[2 * p + 1]) << 16));
    const __m256i zero = _mm256_setzero_si256(), colour = _mm256_set1_epi32(0x00FFFFFF);
    for (; i + 32 <= end; i += 32) {
        __m256i sum[4] = {zero, zero, zero, zero};
        for (int32_t p = 0; p < n / 2; ++p) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps[2 * p] + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps[2 * p + 1] + i));
            const __m256i lo = _mm256_unpacklo_epi8(a, b), hi = _mm256_unpackhi_epi8(a, b);
            sum[0] = _mm256_add_epi32(sum[0], _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), pairs[p]));
            sum[1] = _mm256_add_epi32(sum[1], _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), pairs[p]));
            sum[2] = _mm256_add_epi32(sum[2], _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), pairs[p]));
            sum[3] = _mm256_add_epi32(sum[3], _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), pairs[p]));
        }
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(Div8(div, sum[0]), Div8(div, sum[1])),
                                                  _mm256_packs_epi32(Div8(div, sum[2]), Div8(div, sum[3])));
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keep + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_or_si256(_mm256_and_si256(colour, bytes), _mm256_andnot_si256(colour, old)));
    }
    return i;
}

// GCC 12's AVX-512 headers trip its own uninitialised-use warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512bw"))) inline __m512i Div16(const Divider& div, __m512i s) {
    const __m512i mul = _mm512_set1_epi32(static_cast<int32_t>(div.m));
    const __m128i shift = _mm_cvtsi32_si128(div.k);
    const __m512i even = _mm512_srl_epi64(_mm512_mul_epu32(s, mul), shift);
    const __m512i odd = _mm512_srl_epi64(_mm512_mul_epu32(_mm512_srli_epi64(s, 32), mul), shift);
    return _mm512_or_si512(even, _mm512_slli_epi64(odd, 32));
}

// The same in 64-byte steps with AVX-512 (BW), and with the vector neural
// network instructions, which fuse each multiply-add into its sum.
// FixedPairs > 0: a window of 2 FixedPairs taps known when compiling, so
// that the loop over the taps unrolls and the weights stay in registers.
#define VE_WEIGHTED_LINE_512(NAME, TARGET, ADD_PRODUCTS)                                                     \
    template <int FixedPairs>                                                                                \
    __attribute__((target(TARGET))) int64_t NAME(const uint8_t* const* taps, int32_t n, const int32_t* weights, \
                                                 const Divider& div, int64_t i, int64_t end, const uint8_t* keep,  \
                                                 uint8_t* out) {                                                  \
        const int32_t count = FixedPairs > 0 ? FixedPairs : n / 2;                                               \
        __m512i pairs[kGaussKernelSize / 2];                                                                     \
        for (int32_t p = 0; p < count; ++p)                                                                      \
            pairs[p] = _mm512_set1_epi32(                                                                        \
                static_cast<int32_t>(uint32_t(weights[2 * p]) | uint32_t(weights[2 * p + 1]) << 16));           \
        const __m512i zero = _mm512_setzero_si512();                                                             \
        const __m512 r = _mm512_set1_ps(div.reciprocal);                                                         \
        for (; i + 64 <= end; i += 64) {                                                                         \
            __m512i sum[4] = {zero, zero, zero, zero};                                                           \
            for (int32_t p = 0; p < count; ++p) {                                                                \
                const __m512i a = _mm512_loadu_si512(taps[2 * p] + i);                                           \
                const __m512i b = _mm512_loadu_si512(taps[2 * p + 1] + i);                                       \
                const __m512i lo = _mm512_unpacklo_epi8(a, b), hi = _mm512_unpackhi_epi8(a, b);                  \
                sum[0] = ADD_PRODUCTS(sum[0], _mm512_unpacklo_epi8(lo, zero), pairs[p]);                         \
                sum[1] = ADD_PRODUCTS(sum[1], _mm512_unpackhi_epi8(lo, zero), pairs[p]);                         \
                sum[2] = ADD_PRODUCTS(sum[2], _mm512_unpacklo_epi8(hi, zero), pairs[p]);                         \
                sum[3] = ADD_PRODUCTS(sum[3], _mm512_unpackhi_epi8(hi, zero), pairs[p]);                         \
            }                                                                                                    \
            __m512i q[4];                                                                                        \
            for (int k = 0; k < 4; ++k)                                                                          \
                q[k] = div.reciprocal > 0 ? _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(sum[k]), r))     \
                                          : Div16(div, sum[k]);                                                  \
            const __m512i bytes = _mm512_packus_epi16(_mm512_packs_epi32(q[0], q[1]), _mm512_packs_epi32(q[2], q[3])); \
            /* Byte 3 of every pixel from keep. */                                                               \
            const __mmask64 colour = 0x7777777777777777ull;                                                      \
            const __m512i old = _mm512_loadu_si512(keep + i);                                                    \
            _mm512_storeu_si512(out + i, _mm512_mask_blend_epi8(colour, old, bytes));                            \
        }                                                                                                        \
        return i;                                                                                                \
    }
#define VE_MADD_ADD(s, x, w) _mm512_add_epi32(s, _mm512_madd_epi16(x, w))
VE_WEIGHTED_LINE_512(WeightedLineAvx512, "avx512bw", VE_MADD_ADD)
VE_WEIGHTED_LINE_512(WeightedLineVnni, "avx512bw,avx512vnni", _mm512_dpwssd_epi32)
#undef VE_MADD_ADD
#undef VE_WEIGHTED_LINE_512

bool HasVnni() {
    static const bool present = __builtin_cpu_supports("avx512vnni");
    return present;
}

// The wide forms of a window: unrolled for windows of up to 32 taps.
using WideLine = int64_t (*)(const uint8_t* const*, int32_t, const int32_t*, const Divider&, int64_t, int64_t,
                             const uint8_t*, uint8_t*);
constexpr int32_t kUnrolledPairs = 16;
template <int... P>
constexpr std::array<WideLine, sizeof...(P)> WideForms(std::integer_sequence<int, P...>, bool vnni) {
    return {(vnni ? &WeightedLineVnni<P> : &WeightedLineAvx512<P>)...};
}
WideLine WideFormFor(int32_t n) {
    static const auto vnni = WideForms(std::make_integer_sequence<int, kUnrolledPairs + 1>{}, true);
    static const auto plain = WideForms(std::make_integer_sequence<int, kUnrolledPairs + 1>{}, false);
    const auto& forms = HasVnni() ? vnni : plain;
    return forms[size_t(n / 2 <= kUnrolledPairs ? n / 2 : 0)];
}
#pragma GCC diagnostic pop
#endif

// The weighted sum of one line of the separable Gaussian: for every byte i
// in begin .. end - 1 (whole pixels), out[i] = (sum over j of weights[j] x
// taps[j][i]) / divisor, except byte 3 of every pixel, which is keep[i].
// The taps are the n source lines a result reads (n is even): rows of the
// plane, or one gathered row at n pixel offsets.
void WeightedLine(const uint8_t* const* taps, int32_t n, const int32_t* weights, const Divider& div,
                  int64_t begin, int64_t end, const uint8_t* keep, uint8_t* out) {
    int64_t i = begin;
#if defined(__x86_64__)
    const int32_t level = VectorLevel();
    if (level >= kAvx512) i = WideFormFor(n)(taps, n, weights, div, i, end, keep, out);
    if (level >= kAvx2) i = WeightedLineAvx2(taps, n, weights, div, i, end, keep, out);
#endif
#if defined(__SSE2__)
    // Two taps at a time: their bytes side by side in 16-bit lanes, summed
    // in 32 bits with their two weights (_mm_madd_epi16). Every product is
    // at most 256 x 255.
    __m128i pairs[kGaussKernelSize / 2];
    for (int32_t p = 0; p < n / 2; ++p)
        pairs[p] = _mm_set1_epi32(static_cast<int32_t>(uint32_t(weights[2 * p]) | uint32_t(weights[2 * p + 1]) << 16));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= end; i += 16) {
        __m128i sum[4] = {zero, zero, zero, zero};
        for (int32_t p = 0; p < n / 2; ++p) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[2 * p] + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[2 * p + 1] + i));
            const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
            sum[0] = _mm_add_epi32(sum[0], _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), pairs[p]));
            sum[1] = _mm_add_epi32(sum[1], _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), pairs[p]));
            sum[2] = _mm_add_epi32(sum[2], _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), pairs[p]));
            sum[3] = _mm_add_epi32(sum[3], _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), pairs[p]));
        }
        StoreBytes(div, sum, keep + i, out + i);
    }
#endif
    for (; i < end; ++i) {
        if ((i & 3) == 3) {
            out[i] = keep[i];
            continue;
        }
        uint32_t s = 0;
        for (int32_t j = 0; j < n; ++j) s += uint32_t(weights[j]) * taps[j][i];
        out[i] = div(s);
    }
}

// The moving sums of BoxBlur's row pass over one gathered row of w + n - 1
// pixels: out pixel x = (line pixels x .. x + n - 1) / n, byte 3 from keep.
// Prefix sums make every window one subtraction; they are exact in 32 bits.
void MovingRow(const uint8_t* line, int64_t w, int32_t n, const Divider& div, uint32_t* prefix,
               const uint8_t* keep, uint8_t* out) {
    int64_t x = 0;
#if defined(__SSE2__)
    __m128i run = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix), run);
    for (int64_t k = 0; k < w + n - 1; ++k) {
        int32_t pixel;
        std::memcpy(&pixel, line + k * 4, 4);
        const __m128i bytes = _mm_cvtsi32_si128(pixel);
        run = _mm_add_epi32(run, _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix + (k + 1) * 4), run);
    }
    for (; x + 4 <= w; x += 4) {
        __m128i sum[4];
        for (int p = 0; p < 4; ++p) {
            const __m128i* hi = reinterpret_cast<const __m128i*>(prefix + (x + p + n) * 4);
            const __m128i* lo = reinterpret_cast<const __m128i*>(prefix + (x + p) * 4);
            sum[p] = _mm_sub_epi32(_mm_loadu_si128(hi), _mm_loadu_si128(lo));
        }
        StoreBytes(div, sum, keep + x * 4, out + x * 4);
    }
#else
    uint32_t run[4] = {0, 0, 0, 0};
    for (int64_t k = 0; k < w + n; ++k) {
        for (int c = 0; c < 4; ++c) prefix[k * 4 + c] = run[c];
        if (k < w + n - 1)
            for (int c = 0; c < 4; ++c) run[c] += line[k * 4 + c];
    }
#endif
    for (; x < w; ++x)
        for (int c = 0; c < 4; ++c)
            out[x * 4 + c] = c == 3 ? keep[x * 4 + c] : div(prefix[(x + n) * 4 + c] - prefix[x * 4 + c]);
}

// BoxBlur's column pass over the rows of one band: a running sum per byte
// of the row, started over the window of the band's first row and moved down
// one row at a time. rows[k] is the layer row of window position k.
void MovingColumns(const uint8_t* const* rows, int32_t n, const Divider& div, int32_t y0, int32_t y1,
                   int64_t bytes) {
    std::vector<uint32_t> sum(static_cast<size_t>(bytes), 0);
    for (int32_t k = y0; k < y0 + n; ++k)
        for (int64_t i = 0; i < bytes; ++i) sum[size_t(i)] += rows[k][i];
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* out = g_image + g_rowOffsets[y];
        uint32_t* s = sum.data();
        // The window moves down one row (not for the band's first row).
        const uint8_t* add = y > y0 ? rows[y + n - 1] : nullptr;
        const uint8_t* sub = y > y0 ? rows[y - 1] : nullptr;
        int64_t i = 0;
#if defined(__SSE2__)
        for (; i + 16 <= bytes; i += 16) {
            __m128i* at = reinterpret_cast<__m128i*>(s + i);
            __m128i q[4] = {_mm_loadu_si128(at), _mm_loadu_si128(at + 1), _mm_loadu_si128(at + 2),
                            _mm_loadu_si128(at + 3)};
            if (add) {
                __m128i plus[4], minus[4];
                Widen32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i)), plus);
                Widen32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sub + i)), minus);
                for (int k = 0; k < 4; ++k) {
                    q[k] = _mm_sub_epi32(_mm_add_epi32(q[k], plus[k]), minus[k]);
                    _mm_storeu_si128(at + k, q[k]);
                }
            }
            StoreBytes(div, q, out + i, out + i);
        }
#endif
        for (; i < bytes; ++i) {
            if (add) s[i] += uint32_t(add[i]) - sub[i];
            if ((i & 3) != 3) out[i] = div(s[i]);
        }
    }
}

#if defined(__x86_64__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define VE_AVX512 __attribute__((target("avx512bw,avx512vl")))

VE_AVX512 inline __m512i Div32(const Divider16& div, __m512i s) {
    return _mm512_srl_epi16(_mm512_mulhi_epu16(s, _mm512_set1_epi16(static_cast<int16_t>(div.m))),
                            _mm_cvtsi32_si128(div.shift));
}

// Thirty-two 16-bit quotients as bytes at out, byte 3 of every pixel taken
// from keep instead; only the first `count` bytes are written.
VE_AVX512 inline void StoreQuotients(__m512i q, const uint8_t* keep, uint8_t* out, int count) {
    const __mmask32 lanes = count >= 32 ? ~__mmask32(0) : (__mmask32(1) << count) - 1;
    const __m256i bytes = _mm512_cvtepi16_epi8(q);
    const __m256i old = _mm256_maskz_loadu_epi8(lanes, keep);
    _mm256_mask_storeu_epi8(out, lanes, _mm256_mask_blend_epi8(0x77777777u, old, bytes));
}

// BoxBlur's row pass with 16-bit sums (n x 255 fits): running totals of the
// gathered line taken modulo 2^16, whose differences are the window sums
// exactly. prefix has room for w + n + 8 pixels of four 16-bit totals.
VE_AVX512 void MovingRow16(const uint8_t* line, int64_t w, int32_t n, const Divider16& div, uint16_t* prefix,
                           const uint8_t* keep, uint8_t* out) {
    const int64_t pixels = w + n - 1;
    const __m512i zero = _mm512_setzero_si512();
    std::memset(prefix, 0, 8);
    __m512i carry = zero;
    for (int64_t k = 0; k < pixels; k += 8) {
        const int64_t left = std::min<int64_t>(8, pixels - k);
        const __mmask32 lanes = left >= 8 ? ~__mmask32(0) : (__mmask32(1) << (left * 4)) - 1;
        __m512i v = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(lanes, line + k * 4));
        // Totals within the eight pixels, then the totals before them.
        v = _mm512_add_epi16(v, _mm512_alignr_epi64(v, zero, 7));
        v = _mm512_add_epi16(v, _mm512_alignr_epi64(v, zero, 6));
        v = _mm512_add_epi16(v, _mm512_alignr_epi64(v, zero, 4));
        v = _mm512_add_epi16(v, carry);
        _mm512_storeu_si512(prefix + (k + 1) * 4, v);
        carry = _mm512_permutexvar_epi64(_mm512_set1_epi64(7), v);
    }
    for (int64_t x = 0; x < w; x += 8) {
        const __m512i hi = _mm512_loadu_si512(prefix + (x + n) * 4), lo = _mm512_loadu_si512(prefix + x * 4);
        const int count = static_cast<int>(std::min<int64_t>(8, w - x) * 4);
        StoreQuotients(Div32(div, _mm512_sub_epi16(hi, lo)), keep + x * 4, out + x * 4, count);
    }
}

// BoxBlur's column pass with 16-bit running sums, for the rows of one band.
VE_AVX512 void MovingColumns16(const uint8_t* const* rows, int32_t n, const Divider16& div, int32_t y0, int32_t y1,
                               int64_t bytes, uint16_t* sum) {
    for (int64_t i = 0; i < bytes; i += 32) {
        const int count = static_cast<int>(std::min<int64_t>(32, bytes - i));
        const __mmask32 lanes = count >= 32 ? ~__mmask32(0) : (__mmask32(1) << count) - 1;
        __m512i s = _mm512_setzero_si512();
        for (int32_t k = y0; k < y0 + n; ++k)
            s = _mm512_add_epi16(s, _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(lanes, rows[k] + i)));
        _mm512_storeu_si512(sum + i, s);
    }
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* out = g_image + g_rowOffsets[y];
        const uint8_t* keep = rows[y + n / 2];  // the layer row of row y: byte 3 as in the image
        // The window moves down one row (not for the band's first row).
        const uint8_t* add = y > y0 ? rows[y + n - 1] : nullptr;
        const uint8_t* sub = y > y0 ? rows[y - 1] : nullptr;
        for (int64_t i = 0; i < bytes; i += 32) {
            const int count = static_cast<int>(std::min<int64_t>(32, bytes - i));
            const __mmask32 lanes = count >= 32 ? ~__mmask32(0) : (__mmask32(1) << count) - 1;
            __m512i s = _mm512_loadu_si512(sum + i);
            if (add) {
                s = _mm512_add_epi16(s, _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(lanes, add + i)));
                s = _mm512_sub_epi16(s, _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(lanes, sub + i)));
                _mm512_storeu_si512(sum + i, s);
            }
            StoreQuotients(Div32(div, s), keep + i, out + i, count);
        }
    }
}

#undef VE_AVX512
#pragma GCC diagnostic pop
#endif

// One image row with its window reach on both sides, wrapped or clamped:
// pixel k of the line is column map[k] of the row.
void GatherRow(const uint8_t* row, const std::vector<int32_t>& map, int32_t reach, int64_t w, uint8_t* line) {
    std::memcpy(line + int64_t(reach) * 4, row, size_t(w) * 4);
    const int64_t size = static_cast<int64_t>(map.size());
    for (int64_t k = 0; k < reach; ++k) std::memcpy(line + k * 4, row + int64_t(map[size_t(k)]) * 4, 4);
    for (int64_t k = reach + w; k < size; ++k) std::memcpy(line + k * 4, row + int64_t(map[size_t(k)]) * 4, 4);
}

// The two separable passes of GaussianBlur and BoxBlur. The row pass reads
// each image row (gathered with its reach, with a scratch line for the
// filter) and writes the layer, byte 3 as
// in the image, which leaves the layer holding the row-blurred image, as a
// copy of the image would after that pass; the column pass reads the layer
// and writes bytes 0..2 of the image. Both are split into bands of rows;
// the progress bar steps once per row and then once per column afterwards.
template <class RowFilter, class ColumnFilter>
void SeparablePasses(int32_t reach, RowFilter rowFilter, ColumnFilter columnFilter) {
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    const int64_t bytes = int64_t(w) * 4;
    const std::vector<int32_t> columns = WindowMap(w, reach);
    ForEachRowBand(h, bytes, [&](int32_t y0, int32_t y1) {
        // 16 bytes of slack for the vector loads at the line's end; a
        // 32-bit scratch entry for every byte of the line, and room for
        // eight pixels more.
        std::vector<uint8_t> line(columns.size() * 4 + 16);
        std::vector<uint32_t> scratch(columns.size() * 4 + 32);
        for (int32_t y = y0; y < y1; ++y) {
            const uint8_t* row = g_image + g_rowOffsets[y];
            GatherRow(row, columns, reach, w, line.data());
            rowFilter(line.data(), scratch.data(), row, g_layer + g_rowOffsets[y]);
        }
    });
    const std::vector<int32_t> rowMap = WindowMap(h, reach);
    std::vector<const uint8_t*> rows(rowMap.size());
    for (size_t k = 0; k < rowMap.size(); ++k) rows[k] = g_layer + g_rowOffsets[rowMap[k]];
    ForEachBand(h, RowsPerBand(bytes), [&](int32_t y0, int32_t y1) { columnFilter(rows.data(), y0, y1); });
    StepProgressTimes(w);
}

}  // namespace

void SmoothingPassByRule(uint8_t* plane, bool hard) {
    const int32_t h = g_canvasHeight, stride = g_imageStride;
    const bool wrap = g_seamless == 1;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = plane + g_rowOffsets[y];
        const uint8_t* up = y > 0 ? row - stride : (wrap ? plane + g_rowOffsets[h - 1] : row);
        const uint8_t* down = y < h - 1 ? row + stride : (wrap ? plane : row);
        for (int32_t b = 0; b < stride; ++b) {
            const int32_t c = row[b];
            const int32_t left = b >= 4 ? row[b - 4] : (wrap ? row[b + stride - 4] : c);
            const int32_t right = b < stride - 4 ? row[b + 4] : (wrap ? row[b - stride + 4] : c);
            const int32_t s = left + right + up[b] + down[b];
            row[b] = static_cast<uint8_t>(hard ? s >> 2 : (wrap ? (s >> 3) + (c >> 1) : ((s >> 2) + c) >> 1));
        }
    }
}

void BlurPass(uint8_t* plane, int32_t passes) {
    for (int32_t p = 0; p < passes; ++p) OnePass(plane, false);
}

void HardBlurPass(uint8_t* plane) { OnePass(plane, true); }

int32_t BuildGaussKernel(int32_t radius, int32_t roughness) {
    const int32_t w = RunRadius(radius) + 1, n = 2 * w;
    // A negative roughness would grow the weights past what the int32 sums
    // hold; it counts as 0 (all weights 256) for the run.
    const double g = roughness < 0 ? 0 : roughness;
    // The square of 0.2 as a float, in double precision: 0.0400000012.
    const double q = double(0.2f) * double(0.2f);
    std::fill(g_gaussKernel, g_gaussKernel + kGaussKernelSize, 0);
    int32_t sum = 0;
    for (int32_t j = 0; j < n; ++j) {
        const float t = static_cast<float>(double(j - w) / n);
        // t x t is squared in single precision. Within the effect's range
        // (radius 1..250, roughness 1..100) squaring in double gives the same
        // weights; the readings part only beyond it (radius 320, roughness
        // 83, tap 203: 127 here, 126 with a double square).
        const double e = Square(t) * (g * 0.01) / q;
        g_gaussKernel[j] = TruncToInt32(256 * std::exp(-e));
        sum += g_gaussKernel[j];
    }
    return sum;
}

void GaussianBlur(int32_t radius, int32_t roughness) {
    const int32_t w = RunRadius(radius) + 1, n = 2 * w;
    const uint32_t sum = static_cast<uint32_t>(BuildGaussKernel(radius, roughness));
    Divider bySum(sum);
    // The wide form divides through a float reciprocal where one is exact.
    if (VectorLevel() >= kAvx512) bySum.FindReciprocal(sum);
    const int64_t bytes = int64_t(g_canvasWidth) * 4;
    // Taps d = -w .. w - 1 around a pixel: window positions x .. x + n - 1.
    // The column pass goes through the rows in strips narrow enough that
    // the n rows a strip reads stay in the cache.
    const int64_t strip = std::clamp<int64_t>((int64_t(192) << 10) / n / 64 * 64, 256, 1 << 16);
    SeparablePasses(
        w,
        [&](const uint8_t* line, uint32_t*, const uint8_t* row, uint8_t* out) {
            const uint8_t* taps[kGaussKernelSize];
            for (int32_t j = 0; j < n; ++j) taps[j] = line + int64_t(j) * 4;
            WeightedLine(taps, n, g_gaussKernel, bySum, 0, bytes, row, out);
        },
        [&](const uint8_t* const* rows, int32_t y0, int32_t y1) {
            // Byte 3 comes from the layer row of the same row, which holds the
            // image's and is in the cache already.
            for (int64_t b = 0; b < bytes; b += strip)
                for (int32_t y = y0; y < y1; ++y) {
                    uint8_t* out = g_image + g_rowOffsets[y];
                    WeightedLine(rows + y, n, g_gaussKernel, bySum, b, std::min(bytes, b + strip), rows[y + w], out);
                }
        });
}

void BoxBlur(int32_t radius) {
    const int32_t w = RunRadius(radius) + 1, n = 2 * w;
    const int64_t width = g_canvasWidth;
#if defined(__x86_64__)
    // Windows whose sums fit 16 bits, with a 16-bit divider for their count.
    Divider16 small;
    if (VectorLevel() >= kAvx512 && small.Find(static_cast<uint32_t>(n))) {
        SeparablePasses(
            w,
            [&](const uint8_t* line, uint32_t* scratch, const uint8_t* row, uint8_t* out) {
                MovingRow16(line, width, n, small, reinterpret_cast<uint16_t*>(scratch), row, out);
            },
            [&](const uint8_t* const* rows, int32_t y0, int32_t y1) {
                std::vector<uint16_t> sum(static_cast<size_t>(width) * 4 + 32);
                MovingColumns16(rows, n, small, y0, y1, width * 4, sum.data());
            });
        return;
    }
#endif
    const Divider byCount(static_cast<uint32_t>(n));
    // The window of x is x - w .. x + w - 1: window positions x .. x + n - 1.
    SeparablePasses(
        w,
        [&](const uint8_t* line, uint32_t* prefix, const uint8_t* row, uint8_t* out) {
            MovingRow(line, width, n, byCount, prefix, row, out);
        },
        [&](const uint8_t* const* rows, int32_t y0, int32_t y1) {
            MovingColumns(rows, n, byCount, y0, y1, width * 4);
        });
}
