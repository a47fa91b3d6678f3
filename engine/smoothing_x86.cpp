/*
 * Vector forms, chosen at run time from VectorLevel, of the inner loops of smoothing.cpp: the
 * weighted tap sums of GaussianBlur's two passes and the moving window sums of BoxBlur's two
 * passes. Each Vector entry point handles whole vector steps, widest form first, and returns the
 * index where it stopped so that the scalar loop in smoothing.cpp finishes the rest;
 * MovingRowVector returns -1 when it has filled no prefix sums. Every store takes byte 3 of each
 * pixel from a keep row and writes quotients only into bytes 0..2. The 16-bit box forms run only
 * once FindBoxDivider16 has succeeded for the window.
 */
#include "smoothing_x86.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bytevec.h"
#include "imagestore.h"
#include "smoothing.h"

namespace {

#if defined(__SSE2__)
// Sixteen 32-bit quotients as sixteen bytes, byte 3 of every pixel taken
// from keep instead, stored at out.
inline void StoreBytes(const Divider& div, const __m128i q[4], const uint8_t* keep, uint8_t* out) {
    // Signed saturation to 16 bits, then unsigned to 8, keeps the order q[0] lanes, q[1], q[2],
    // q[3], so output byte 4k + j is lane j of q[k].
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(div.Div4(q[0]), div.Div4(q[1])),
                                           _mm_packs_epi32(div.Div4(q[2]), div.Div4(q[3])));
    // On little-endian x86 the low three bytes of each 32-bit lane are pixel bytes 0..2; the
    // cleared top byte is filled from keep.
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_and_si128(colour, bytes), _mm_andnot_si128(colour, old)));
}

// Bytes 0..15 of v as four vectors of 32-bit lanes.
inline void Widen32(__m128i v, __m128i out[4]) {
    // Zero-extends each byte, so lane j of out[k] is byte 4k + j of v, the order StoreBytes packs
    // back.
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
    // The quotient is (s x m) >> k taken over the full 64-bit product; the OR below needs every
    // quotient to fit in the low 32 bits of its 64-bit lane.
    const __m256i mul = _mm256_set1_epi32(static_cast<int32_t>(div.m));
    const __m128i shift = _mm_cvtsi32_si128(div.k);
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(s, mul), shift);
    // _mm256_mul_epu32 reads only the even 32-bit lanes, so the odd ones are first shifted down
    // into them.
    const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(s, 32), mul), shift);
    return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

// WeightedLine's loop in 32-byte steps from i; returns where it stopped.
__attribute__((target("avx2"))) int64_t WeightedLineAvx2(const uint8_t* const* taps, int32_t n,
                                                         const int32_t* weights, const Divider& div, int64_t i,
                                                         int64_t end, const uint8_t* keep, uint8_t* out) {
    // Each 32-bit lane holds weight 2p in its low 16 bits and weight 2p + 1 in its high 16 bits,
    // matching the byte pairs of taps 2p and 2p + 1 interleaved below.
    __m256i pairs[kGaussKernelSize / 2];
    for (int32_t p = 0; p < n / 2; ++p)
        pairs[p] = _mm256_set1_epi32(static_cast<int32_t>(uint32_t(weights[2 * p]) | uint32_t(weights[2 * p + 1]) << 16));
    const __m256i zero = _mm256_setzero_si256(), colour = _mm256_set1_epi32(0x00FFFFFF);
    // Only whole 32-byte steps; fewer bytes left go to the 16-byte loop of WeightedLineVector.
    for (; i + 32 <= end; i += 32) {
        __m256i sum[4] = {zero, zero, zero, zero};
        for (int32_t p = 0; p < n / 2; ++p) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps[2 * p] + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps[2 * p + 1] + i));
            const __m256i lo = _mm256_unpacklo_epi8(a, b), hi = _mm256_unpackhi_epi8(a, b);
            // After the two unpacks, 16-bit lane 2j is a byte of tap 2p and lane 2j + 1 the same
            // byte of tap 2p + 1, so _mm256_madd_epi16 leaves that byte's weighted sum of both
            // taps in 32-bit lane j.
            sum[0] = _mm256_add_epi32(sum[0], _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), pairs[p]));
            sum[1] = _mm256_add_epi32(sum[1], _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), pairs[p]));
            sum[2] = _mm256_add_epi32(sum[2], _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), pairs[p]));
            sum[3] = _mm256_add_epi32(sum[3], _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), pairs[p]));
        }
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(Div8(div, sum[0]), Div8(div, sum[1])),
                                                  _mm256_packs_epi32(Div8(div, sum[2]), Div8(div, sum[3])));
        // Bytes are blended per 32-bit lane, so byte 3 of each pixel at out comes unchanged from
        // keep.
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keep + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_or_si256(_mm256_and_si256(colour, bytes), _mm256_andnot_si256(colour, old)));
    }
    // A multiple of 32 bytes past the starting i, at most end.
    return i;
}

// GCC 12's AVX-512 headers trip its own uninitialised-use warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512bw"))) inline __m512i Div16(const Divider& div, __m512i s) {
    // The same reciprocal multiply as Div8, over sixteen 32-bit lanes.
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
// The plain AVX-512 form adds each madd product to its sum; the VNNI form gets the same result
// from _mm512_dpwssd_epi32 in one step. Both divide by a float multiply and truncation when
// div.reciprocal is positive, by Div16 otherwise.
#define VE_MADD_ADD(s, x, w) _mm512_add_epi32(s, _mm512_madd_epi16(x, w))
// Two template families, each with a FixedPairs parameter; WideFormFor picks one member.
VE_WEIGHTED_LINE_512(WeightedLineAvx512, "avx512bw", VE_MADD_ADD)
VE_WEIGHTED_LINE_512(WeightedLineVnni, "avx512bw,avx512vnni", _mm512_dpwssd_epi32)
#undef VE_MADD_ADD
#undef VE_WEIGHTED_LINE_512

bool HasVnni() {
    // Asked once; the function-local static keeps the answer for every later call.
    static const bool present = __builtin_cpu_supports("avx512vnni");
    return present;
}

// The wide forms of a window: unrolled for windows of up to 32 taps.
using WideLine = int64_t (*)(const uint8_t* const*, int32_t, const int32_t*, const Divider&, int64_t, int64_t,
                             const uint8_t*, uint8_t*);
// Unrolled forms for 1 to 16 pairs; entry 0 reads its pair count from n at run time.
constexpr int32_t kUnrolledPairs = 16;
template <int... P>
constexpr std::array<WideLine, sizeof...(P)> WideForms(std::integer_sequence<int, P...>, bool vnni) {
    // Entry P of the array is the form with FixedPairs P, so index 0 is the general form.
    return {(vnni ? &WeightedLineVnni<P> : &WeightedLineAvx512<P>)...};
}
WideLine WideFormFor(int32_t n) {
    // Both tables are built on the first call; taking the addresses of the VNNI forms runs none of
    // their instructions.
    static const auto vnni = WideForms(std::make_integer_sequence<int, kUnrolledPairs + 1>{}, true);
    static const auto plain = WideForms(std::make_integer_sequence<int, kUnrolledPairs + 1>{}, false);
    const auto& forms = HasVnni() ? vnni : plain;
    // Radius 2 gives n = 6 and entry 3, a loop of three pairs fixed at compile time; n = 40 gives
    // 20 pairs, past 16, so entry 0.
    return forms[size_t(n / 2 <= kUnrolledPairs ? n / 2 : 0)];
}
#pragma GCC diagnostic pop
#endif


}  // namespace

int64_t WeightedLineVector(const uint8_t* const* taps, int32_t n, const int32_t* weights, const Divider& div,
                           int64_t begin, int64_t end, const uint8_t* keep, uint8_t* out) {
    // The bytes before begin are untouched; each form moves i forward by whole steps of its width.
    int64_t i = begin;
#if defined(__x86_64__)
    const int32_t level = VectorLevel();
    // The AVX-512 form takes 64-byte steps, leaving under 64 bytes for the 32-byte AVX2 form
    // below.
    if (level >= kAvx512) i = WideFormFor(n)(taps, n, weights, div, i, end, keep, out);
    if (level >= kAvx2) i = WeightedLineAvx2(taps, n, weights, div, i, end, keep, out);
#endif
#if defined(__SSE2__)
    // Two taps at a time: their bytes side by side in 16-bit lanes, summed
    // in 32 bits with their two weights (_mm_madd_epi16). Every product is
    // at most 256 x 255.
    __m128i pairs[kGaussKernelSize / 2];
    // _mm_madd_epi16 reads its lanes as signed 16-bit, so each weight must stay within 32767 to
    // keep its sign.
    for (int32_t p = 0; p < n / 2; ++p)
        pairs[p] = _mm_set1_epi32(static_cast<int32_t>(uint32_t(weights[2 * p]) | uint32_t(weights[2 * p + 1]) << 16));
    const __m128i zero = _mm_setzero_si128();
    // Runs from wherever the wider forms stopped; without them it starts at begin.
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
        // sum[k] holds the weighted sums of bytes 4k .. 4k + 3 of this 16-byte step.
        StoreBytes(div, sum, keep + i, out + i);
    }
#else
    (void)taps, (void)n, (void)weights, (void)div, (void)end, (void)keep, (void)out;
#endif
    return i;
}

int64_t MovingRowVector(const uint8_t* line, int64_t w, int32_t n, const Divider& div, uint32_t* prefix,
                        const uint8_t* keep, uint8_t* out) {
#if defined(__SSE2__)
    // prefix entry k holds, for each of the four bytes, the total of that byte over line pixels 0
    // .. k - 1.
    int64_t x = 0;
    __m128i run = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    // Entry 0 is the empty total, so the window of pixel 0 is entry n minus entry 0.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix), run);
    for (int64_t k = 0; k < w + n - 1; ++k) {
        int32_t pixel;
        std::memcpy(&pixel, line + k * 4, 4);
        const __m128i bytes = _mm_cvtsi32_si128(pixel);
        // The pixel's four bytes, zero-extended into the four 32-bit lanes, join the running
        // totals.
        run = _mm_add_epi32(run, _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix + (k + 1) * 4), run);
    }
    // Four output pixels, sixteen bytes, per step; MovingRow finishes from the returned x, reading
    // these same prefix totals.
    for (; x + 4 <= w; x += 4) {
        __m128i sum[4];
        for (int p = 0; p < 4; ++p) {
            const __m128i* hi = reinterpret_cast<const __m128i*>(prefix + (x + p + n) * 4);
            const __m128i* lo = reinterpret_cast<const __m128i*>(prefix + (x + p) * 4);
            // Pixel x + p's window sum: with n = 4 and x = 0, entry 4 minus entry 0 covers line
            // pixels 0..3.
            sum[p] = _mm_sub_epi32(_mm_loadu_si128(hi), _mm_loadu_si128(lo));
        }
        StoreBytes(div, sum, keep + x * 4, out + x * 4);
    }
    return x;
#else
    (void)line, (void)w, (void)n, (void)div, (void)prefix, (void)keep, (void)out;
    // Tells MovingRow that no prefix totals exist, so it builds them itself.
    return -1;
#endif
}

int64_t MovingColumnRowVector(uint32_t* s, const uint8_t* add, const uint8_t* sub, const Divider& div, uint8_t* out,
                              int64_t bytes) {
    // s holds one 32-bit running column sum per byte of the row.
    int64_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= bytes; i += 16) {
        __m128i* at = reinterpret_cast<__m128i*>(s + i);
        __m128i q[4] = {_mm_loadu_si128(at), _mm_loadu_si128(at + 1), _mm_loadu_si128(at + 2),
                        _mm_loadu_si128(at + 3)};
        // add and sub are both null for the band's first row, whose sums already cover its window.
        if (add) {
            __m128i plus[4], minus[4];
            Widen32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i)), plus);
            Widen32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sub + i)), minus);
            for (int k = 0; k < 4; ++k) {
                // The row entering the window is added and the row leaving it subtracted; the new
                // sums are written back for the next row.
                q[k] = _mm_sub_epi32(_mm_add_epi32(q[k], plus[k]), minus[k]);
                _mm_storeu_si128(at + k, q[k]);
            }
        }
        // keep is out itself, so byte 3 of each pixel is rewritten with its own value and only
        // bytes 0..2 change.
        StoreBytes(div, q, out + i, out + i);
    }
#else
    (void)s, (void)add, (void)sub, (void)div, (void)out, (void)bytes;
#endif
    // A multiple of 16 at most bytes; MovingColumns takes the remaining bytes one at a time.
    return i;
}

bool FindBoxDivider16(uint32_t n, Divider16& div) {
#if defined(__x86_64__)
    // Only at the AVX-512 level, and only when Divider16::Find succeeds for n; otherwise BoxBlur
    // keeps its 32-bit sums.
    return VectorLevel() >= kAvx512 && div.Find(n);
#else
    (void)n, (void)div;
    return false;
#endif
}

#if defined(__x86_64__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// AVX512VL provides the 256-bit masked byte loads, stores and blends used below.
#define VE_AVX512 __attribute__((target("avx512bw,avx512vl")))

VE_AVX512 inline __m512i Div32(const Divider16& div, __m512i s) {
    // The high half of each 16-bit product, shifted right by div.shift, is the quotient.
    return _mm512_srl_epi16(_mm512_mulhi_epu16(s, _mm512_set1_epi16(static_cast<int16_t>(div.m))),
                            _mm_cvtsi32_si128(div.shift));
}

// Thirty-two 16-bit quotients as bytes at out, byte 3 of every pixel taken
// from keep instead; only the first `count` bytes are written.
VE_AVX512 inline void StoreQuotients(__m512i q, const uint8_t* keep, uint8_t* out, int count) {
    // The count < 32 case builds a mask of the low count bits, so 12 gives 0xFFF; 32 takes every
    // lane without a 32-bit shift by 32.
    const __mmask32 lanes = count >= 32 ? ~__mmask32(0) : (__mmask32(1) << count) - 1;
    // Each 16-bit lane is truncated to its low byte.
    const __m256i bytes = _mm512_cvtepi16_epi8(q);
    // Masked lanes are not read, so keep is never read past count bytes.
    const __m256i old = _mm256_maskz_loadu_epi8(lanes, keep);
    // Each nibble 0x7 takes bytes 0..2 of a pixel from the quotients and byte 3 from keep.
    _mm256_mask_storeu_epi8(out, lanes, _mm256_mask_blend_epi8(0x77777777u, old, bytes));
}

// BoxBlur's row pass with 16-bit sums (n x 255 fits): running totals of the
// gathered line taken modulo 2^16, whose differences are the window sums
// exactly. prefix has room for w + n + 8 pixels of four 16-bit totals.
VE_AVX512 void MovingRow16Avx512(const uint8_t* line, int64_t w, int32_t n, const Divider16& div, uint16_t* prefix,
                           const uint8_t* keep, uint8_t* out) {
    // The gathered line holds w + n - 1 pixels, one window of n for each of the w outputs.
    const int64_t pixels = w + n - 1;
    const __m512i zero = _mm512_setzero_si512();
    // Entry 0, four zero totals, is the empty prefix.
    std::memset(prefix, 0, 8);
    __m512i carry = zero;
    // Eight pixels of four 16-bit bytes fill one register, one pixel per 64-bit lane.
    for (int64_t k = 0; k < pixels; k += 8) {
        const int64_t left = std::min<int64_t>(8, pixels - k);
        // In the last block only left x 4 bytes are loaded; the rest read as zero and repeat the
        // final total.
        const __mmask32 lanes = left >= 8 ? ~__mmask32(0) : (__mmask32(1) << (left * 4)) - 1;
        __m512i v = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(lanes, line + k * 4));
        // Totals within the eight pixels, then the totals before them.
        v = _mm512_add_epi16(v, _mm512_alignr_epi64(v, zero, 7));
        v = _mm512_add_epi16(v, _mm512_alignr_epi64(v, zero, 6));
        v = _mm512_add_epi16(v, _mm512_alignr_epi64(v, zero, 4));
        // carry is the total of every pixel in earlier blocks.
        v = _mm512_add_epi16(v, carry);
        // Entry k + 1 + j is the total of pixels 0 .. k + j.
        _mm512_storeu_si512(prefix + (k + 1) * 4, v);
        // Lane 7, the total through this block's last pixel, copied to every lane for the next
        // block.
        carry = _mm512_permutexvar_epi64(_mm512_set1_epi64(7), v);
    }
    // Reads entries up to x + n + 7, at most w + n + 6, inside the prefix's room.
    for (int64_t x = 0; x < w; x += 8) {
        const __m512i hi = _mm512_loadu_si512(prefix + (x + n) * 4), lo = _mm512_loadu_si512(prefix + x * 4);
        // Bytes of output pixels at or past w are masked out of the store.
        const int count = static_cast<int>(std::min<int64_t>(8, w - x) * 4);
        StoreQuotients(Div32(div, _mm512_sub_epi16(hi, lo)), keep + x * 4, out + x * 4, count);
    }
}

// BoxBlur's column pass with 16-bit running sums, for the rows of one band.
VE_AVX512 void MovingColumns16Avx512(const uint8_t* const* rows, int32_t n, const Divider16& div, int32_t y0, int32_t y1,
                               int64_t bytes, uint16_t* sum) {
    // The first row's window, rows y0 .. y0 + n - 1, summed in 32-byte chunks; each store writes
    // all 32 lanes, so sum needs room past bytes.
    for (int64_t i = 0; i < bytes; i += 32) {
        const int count = static_cast<int>(std::min<int64_t>(32, bytes - i));
        const __mmask32 lanes = count >= 32 ? ~__mmask32(0) : (__mmask32(1) << count) - 1;
        __m512i s = _mm512_setzero_si512();
        // Masked loads keep each row read within its bytes.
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
        // Same chunks as above, so sum + i holds the running sums of bytes i .. i + count - 1.
        for (int64_t i = 0; i < bytes; i += 32) {
            const int count = static_cast<int>(std::min<int64_t>(32, bytes - i));
            const __mmask32 lanes = count >= 32 ? ~__mmask32(0) : (__mmask32(1) << count) - 1;
            __m512i s = _mm512_loadu_si512(sum + i);
            // The running sums move down one row and are stored for the next row.
            if (add) {
                s = _mm512_add_epi16(s, _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(lanes, add + i)));
                s = _mm512_sub_epi16(s, _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(lanes, sub + i)));
                _mm512_storeu_si512(sum + i, s);
            }
            // Byte 3 of each pixel is taken from the layer row of row y.
            StoreQuotients(Div32(div, s), keep + i, out + i, count);
        }
    }
}

#undef VE_AVX512
#pragma GCC diagnostic pop
#endif


// Called only after FindBoxDivider16 returned true, which it never does off x86-64, so the empty
// branch is never reached from BoxBlur.
void MovingRow16(const uint8_t* line, int64_t w, int32_t n, const Divider16& div, uint16_t* prefix,
                 const uint8_t* keep, uint8_t* out) {
#if defined(__x86_64__)
    MovingRow16Avx512(line, w, n, div, prefix, keep, out);
#else
    (void)line, (void)w, (void)n, (void)div, (void)prefix, (void)keep, (void)out;
#endif
}

// Same rule as MovingRow16: only after FindBoxDivider16 has succeeded, with sum sized for the
// masked 32-lane stores.
void MovingColumns16(const uint8_t* const* rows, int32_t n, const Divider16& div, int32_t y0, int32_t y1,
                     int64_t bytes, uint16_t* sum) {
#if defined(__x86_64__)
    MovingColumns16Avx512(rows, n, div, y0, y1, bytes, sum);
#else
    (void)rows, (void)n, (void)div, (void)y0, (void)y1, (void)bytes, (void)sum;
#endif
}
