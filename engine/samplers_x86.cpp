// The samplers' four-tap mix (samplerows.h) in SSE2, AVX2 and AVX-512: four
// pixels a step, the rest by the plain loop.
//
// A pixel's four taps fill one 128-bit lane and become 16-bit words, the
// first and second column of a row side by side. In words every step of the
// mix is exact: a row's two taps a x (256 - fx) + b x fx = (a << 8) +
// (b - a) x fx lies in 0..65280, so it is the same modulo 2^16; (m x w) >> 8
// for a vertical weight w below 256 is the high half of m x (w << 8), and
// the weight 256 (a fraction of 0) takes the row as it is; the two rows add
// up to at most 65280. So the bytes are those of the plain loop. The
// processor's gather instructions are slower here than two 64-bit loads a
// pixel.
#if defined(__x86_64__)

#include <immintrin.h>

#include "samplerows.h"

// The vectors stay inside the functions of their own target; the compiler's
// own AVX-512 headers set off its uninitialised-use warning.
#pragma GCC diagnostic ignored "-Wpsabi"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

// The four taps of pixel i in one 128-bit lane: the two taps of a row lie
// side by side (the second column is the next one but at an edge), so each
// row's pair is one 64-bit load.
__attribute__((target("avx2"))) inline __m128i FourTaps(const uint32_t* src, const RowTapsOut& t, int32_t i) {
    const int32_t at = t.at[i], below = at + t.down[i], right = t.right[i];
    if (right != 1) return _mm_setr_epi32(int(src[at]), int(src[at + right]), int(src[below]), int(src[below + right]));
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + at)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + below)));
}

// Per pixel j of a step (dword j of fx and fy): the horizontal weight fx in
// every word, and the vertical weights (256 - fy) << 8 (0 for a fraction of
// 0, whose top row counts whole) in words 0..3 and fy << 8 in words 4..7,
// with 0xFFFF in words 0..3 where the fraction is 0.
struct StepWeights {
    __m128i fx, down, whole;
};
__attribute__((target("avx2"))) inline StepWeights WeightsOf(const int32_t* fx, const int32_t* fy) {
    const __m128i c256 = _mm_set1_epi32(256), low16 = _mm_set1_epi32(0xFFFF);
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fy));
    const __m128i gy8 = _mm_and_si128(_mm_slli_epi32(_mm_sub_epi32(c256, y), 8), low16);
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(fx)), _mm_or_si128(gy8, _mm_slli_epi32(y, 24)),
            _mm_and_si128(_mm_cmpeq_epi32(y, _mm_setzero_si128()), low16)};
}

// Bytes 0..2 of the result, byte 3 of keep (nullptr: old's own).
inline __m128i Finish(__m128i mixed, const uint32_t* old, const uint32_t* keep, int32_t i) {
    const __m128i byte3 = _mm_set1_epi32(int(0xFF000000u));
    const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>((keep ? keep : old) + i));
    return _mm_or_si128(_mm_andnot_si128(byte3, mixed), _mm_and_si128(own, byte3));
}

// Pixel i + J of a step in SSE2, its channels in dwords 0..3. The two rows'
// taps are interleaved byte by byte, so that each channel's words alternate
// between the first row and the second; the vertical weights alternate the
// same way in the dwords of `vertical` (and `whole`), one dword a pixel.
template <int J>
inline __m128i MixOneSse2(const uint32_t* src, const RowTapsOut& t, int32_t i, __m128i fx, __m128i vertical,
                          __m128i whole) {
    const int32_t at = t.at[i + J], below = at + t.down[i + J], right = t.right[i + J];
    __m128i top, bottom;
    if (right != 1) {
        top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(src[at])), _mm_cvtsi32_si128(int(src[at + right])));
        bottom = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(src[below])), _mm_cvtsi32_si128(int(src[below + right])));
    } else {
        top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + at));
        bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + below));
    }
    const __m128i zero = _mm_setzero_si128(), rows = _mm_unpacklo_epi8(top, bottom);
    const __m128i X = _mm_unpacklo_epi8(rows, zero), Y = _mm_unpackhi_epi8(rows, zero);
    const __m128i FX = _mm_shuffle_epi32(fx, J * 0x55), W = _mm_shuffle_epi32(vertical, J * 0x55);
    const __m128i Z = _mm_shuffle_epi32(whole, J * 0x55);
    const __m128i m = _mm_add_epi16(_mm_slli_epi16(X, 8), _mm_mullo_epi16(_mm_sub_epi16(Y, X), FX));
    const __m128i p = _mm_add_epi16(_mm_mulhi_epu16(m, W), _mm_and_si128(m, Z));
    // The two rows' words of a channel added in the low word of its dword.
    return _mm_srli_epi32(_mm_slli_epi32(_mm_add_epi16(p, _mm_srli_epi32(p, 16)), 16), 24);
}

}  // namespace

// Four pixels a step, one at a time.
void MixTapsSse2(const uint32_t* src, const RowTapsOut& t, int32_t first, const uint32_t* keep, uint32_t* out,
                 int32_t n) {
    const __m128i zero = _mm_setzero_si128(), low16 = _mm_set1_epi32(0xFFFF), c256 = _mm_set1_epi32(256);
    int32_t i = first;
    for (; i + 4 <= n; i += 4) {
        // Per pixel (dword): fx in both words; (256 - fy) << 8 (0 for a
        // fraction of 0, whose first row counts whole) in the low word and
        // fy << 8 in the high one; 0xFFFF in the low word where fy is 0.
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.fx + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.fy + i));
        const __m128i fx = _mm_or_si128(x, _mm_slli_epi32(x, 16));
        const __m128i vertical =
            _mm_or_si128(_mm_and_si128(_mm_slli_epi32(_mm_sub_epi32(c256, y), 8), low16), _mm_slli_epi32(y, 24));
        const __m128i whole = _mm_and_si128(_mm_cmpeq_epi32(y, zero), low16);
        const __m128i p01 = _mm_packs_epi32(MixOneSse2<0>(src, t, i, fx, vertical, whole),
                                            MixOneSse2<1>(src, t, i, fx, vertical, whole));
        const __m128i p23 = _mm_packs_epi32(MixOneSse2<2>(src, t, i, fx, vertical, whole),
                                            MixOneSse2<3>(src, t, i, fx, vertical, whole));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Finish(_mm_packus_epi16(p01, p23), out, keep, i));
    }
    MixTapsPlain(src, t, i, keep, out, n);
}

// Four pixels a step, two in each of two 256-bit vectors.
__attribute__((target("avx2"))) void MixTapsAvx2(const uint32_t* src, const RowTapsOut& t, int32_t first,
                                                 const uint32_t* keep, uint32_t* out, int32_t n) {
    const __m256i zero = _mm256_setzero_si256();
    // As in the AVX-512 form, for pixels 0 and 1 and for pixels 2 and 3.
    const __m256i spread01 = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,  //
                                              4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i spread23 = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9,  //
                                              12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13);
    const __m256i split01 = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3,  //
                                             4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7);
    const __m256i split23 = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11,  //
                                             12, 13, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i firstDwords = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
    int32_t i = first;
    for (; i + 4 <= n; i += 4) {
        const StepWeights sw = WeightsOf(t.fx + i, t.fy + i);
        const __m256i fx = _mm256_broadcastsi128_si256(sw.fx), down = _mm256_broadcastsi128_si256(sw.down);
        const __m256i whole = _mm256_broadcastsi128_si256(sw.whole);
        __m128i mixed[2];
        for (int half = 0; half < 2; ++half) {
            const int32_t k = i + 2 * half;
            const __m256i taps = _mm256_inserti128_si256(_mm256_castsi128_si256(FourTaps(src, t, k)), FourTaps(src, t, k + 1), 1);
            const __m256i FX = _mm256_shuffle_epi8(fx, half ? spread23 : spread01);
            const __m256i W = _mm256_shuffle_epi8(down, half ? split23 : split01);
            const __m256i Z = _mm256_shuffle_epi8(whole, half ? split23 : split01);
            const __m256i lo = _mm256_unpacklo_epi8(taps, zero), hi = _mm256_unpackhi_epi8(taps, zero);
            const __m256i X = _mm256_unpacklo_epi64(lo, hi), Y = _mm256_unpackhi_epi64(lo, hi);
            const __m256i m = _mm256_add_epi16(_mm256_slli_epi16(X, 8), _mm256_mullo_epi16(_mm256_sub_epi16(Y, X), FX));
            const __m256i p = _mm256_add_epi16(_mm256_mulhi_epu16(m, W), _mm256_and_si256(m, Z));
            const __m256i sum = _mm256_srli_epi16(_mm256_add_epi16(p, _mm256_bsrli_epi128(p, 8)), 8);
            mixed[half] = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_packus_epi16(sum, sum), firstDwords));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Finish(_mm_unpacklo_epi64(mixed[0], mixed[1]), out, keep, i));
    }
    MixTapsPlain(src, t, i, keep, out, n);
}

// Four pixels a step, one in each 128-bit lane.
__attribute__((target("avx512bw"))) void MixTapsAvx512(const uint32_t* src, const RowTapsOut& t, int32_t first,
                                                         const uint32_t* keep, uint32_t* out, int32_t n) {
    const __m512i zero = _mm512_setzero_si512();
    // Per 128-bit lane j: the low word of dword j in every word, and the
    // low word of dword j in words 0..3 with its high word in words 4..7.
    const __m512i spread = _mm512_set_epi8(13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12,  //
                                           9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8,                  //
                                           5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4,                  //
                                           1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0);
    const __m512i split = _mm512_set_epi8(15, 14, 15, 14, 15, 14, 15, 14, 13, 12, 13, 12, 13, 12, 13, 12,  //
                                          11, 10, 11, 10, 11, 10, 11, 10, 9, 8, 9, 8, 9, 8, 9, 8,          //
                                          7, 6, 7, 6, 7, 6, 7, 6, 5, 4, 5, 4, 5, 4, 5, 4,                  //
                                          3, 2, 3, 2, 3, 2, 3, 2, 1, 0, 1, 0, 1, 0, 1, 0);
    const __m512i firstDwords = _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 8, 4, 0);
    int32_t i = first;
    for (; i + 4 <= n; i += 4) {
        const __m512i taps = _mm512_inserti32x4(
            _mm512_inserti32x4(_mm512_inserti32x4(_mm512_castsi128_si512(FourTaps(src, t, i)), FourTaps(src, t, i + 1), 1),
                               FourTaps(src, t, i + 2), 2),
            FourTaps(src, t, i + 3), 3);
        const StepWeights sw = WeightsOf(t.fx + i, t.fy + i);
        const __m512i FX = _mm512_shuffle_epi8(_mm512_broadcast_i32x4(sw.fx), spread);
        const __m512i W = _mm512_shuffle_epi8(_mm512_broadcast_i32x4(sw.down), split);
        const __m512i Z = _mm512_shuffle_epi8(_mm512_broadcast_i32x4(sw.whole), split);
        const __m512i lo = _mm512_unpacklo_epi8(taps, zero), hi = _mm512_unpackhi_epi8(taps, zero);
        const __m512i X = _mm512_unpacklo_epi64(lo, hi), Y = _mm512_unpackhi_epi64(lo, hi);
        const __m512i m = _mm512_add_epi16(_mm512_slli_epi16(X, 8), _mm512_mullo_epi16(_mm512_sub_epi16(Y, X), FX));
        const __m512i p = _mm512_add_epi16(_mm512_mulhi_epu16(m, W), _mm512_and_si512(m, Z));
        const __m512i sum = _mm512_srli_epi16(_mm512_add_epi16(p, _mm512_bsrli_epi128(p, 8)), 8);
        const __m128i mixed =
            _mm512_castsi512_si128(_mm512_permutexvar_epi32(firstDwords, _mm512_packus_epi16(sum, sum)));
        const __m128i result = Finish(mixed, out, keep, i);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
    }
    MixTapsPlain(src, t, i, keep, out, n);
}

#endif
