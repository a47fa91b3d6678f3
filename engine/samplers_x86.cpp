// The samplers' four-tap mix (samplerows.h) in SSE2 (four pixels a step)
// and AVX2 (eight a step, also the form of the AVX-512 level), the rest of
// a run by the plain loop or a last padded step.
//
// Every step of the mix is exact in 16-bit words: a row's two taps
// a x (256 - fx) + b x fx = (a << 8) + (b - a) x fx lies in 0..65280, so it
// is the same modulo 2^16; (m x w) >> 8 for a vertical weight w below 256 is
// the high half of m x (w << 8), and the weight 256 (a fraction of 0) takes
// the row as it is; the two rows add up to at most 65280. So the bytes are
// those of the plain loop.
//
// SSE2 widens a pixel's four taps to words, the two of a row side by side.
// AVX2 keeps eight pixels' taps as dwords in pixel order, one vector for
// each of the four taps, and takes bytes 0 and 2 (masked) and 1 and 3
// (shifted down) of each as words, so that the weights of a pixel fill its
// own dword and no step shuffles them. Its taps are 64-bit loads of a row's
// pair broadcast and blended; the processor's gathers, and merging loads
// under a mask, measured slower. A step with a second column that is not
// the next (an edge) reads the second tap on its own.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

#include "samplerows.h"

// The vectors stay inside the functions of their own target; the compiler's
// own AVX-512 headers set off its uninitialised-use warning.
#pragma GCC diagnostic ignored "-Wpsabi"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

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
    const int32_t at = t.at[i + J], below = t.below[i + J], right = t.right[i + J];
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


namespace {

#define VE_AVX2 __attribute__((target("avx2")))

// The two taps of a row (first column in the low dword, second in the high
// one) in every qword. At an edge the second is read on its own.
template <bool Edge>
VE_AVX2 inline __m256i PairOf(const uint32_t* src, uint32_t at, int32_t right) {
    if constexpr (Edge) return _mm256_set1_epi64x(int64_t(uint64_t(src[at]) | uint64_t(src[at + right]) << 32));
    else return _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + at)));
}

// One row's taps of pixels i .. i + 7 (first tap at index[0..7]): the first
// column's in `a` and the second's in `b`, in pixel order.
template <bool Edge>
VE_AVX2 inline void RowOf(const uint32_t* src, const int32_t* index, const int32_t* right, __m256i& a, __m256i& b) {
    __m256i pair[8];
    for (int j = 0; j < 8; j += 2) {
        // Two indices (never negative) a load.
        uint64_t two;
        std::memcpy(&two, index + j, 8);
        pair[j] = PairOf<Edge>(src, uint32_t(two), right[j]);
        pair[j + 1] = PairOf<Edge>(src, uint32_t(two >> 32), right[j + 1]);
    }
    // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7 in qwords; then their low and high
    // dwords.
    const __m256i x = _mm256_blend_epi32(_mm256_blend_epi32(pair[0], pair[1], 0x0C),
                                         _mm256_blend_epi32(pair[4], pair[5], 0xC0), 0xF0);
    const __m256i y = _mm256_blend_epi32(_mm256_blend_epi32(pair[2], pair[3], 0x0C),
                                         _mm256_blend_epi32(pair[6], pair[7], 0xC0), 0xF0);
    a = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(x), _mm256_castsi256_ps(y), 0x88));
    b = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(x), _mm256_castsi256_ps(y), 0xDD));
}

// A row's two taps mixed by fx (in both words of a pixel's dword), exact
// modulo 2^16: bytes 0 and 2 of each pixel in `even`, bytes 1 and 3 in
// `odd`, a word each.
struct Across {
    __m256i even, odd;
};
VE_AVX2 inline Across AcrossOf(__m256i a, __m256i b, __m256i fx) {
    const __m256i low = _mm256_set1_epi32(0x00FF00FF), high = _mm256_set1_epi32(int(0xFF00FF00u));
    const __m256i ae = _mm256_and_si256(a, low), ao = _mm256_srli_epi16(a, 8);
    const __m256i be = _mm256_and_si256(b, low), bo = _mm256_srli_epi16(b, 8);
    return {_mm256_add_epi16(_mm256_slli_epi16(ae, 8), _mm256_mullo_epi16(_mm256_sub_epi16(be, ae), fx)),
            _mm256_add_epi16(_mm256_and_si256(a, high), _mm256_mullo_epi16(_mm256_sub_epi16(bo, ao), fx))};
}

// The first row's words m by gy (m itself where `whole`) and the second's
// n by fy, added.
VE_AVX2 inline __m256i Down(__m256i m, __m256i n, __m256i gy, __m256i fy, __m256i whole) {
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(m, gy), _mm256_and_si256(m, whole)),
                            _mm256_mulhi_epu16(n, fy));
}

// Pixels i .. i + 7 of t (a RowTapsOut or a padded last step) mixed; byte 3
// is not yet that of the result.
template <bool Edge, class Taps>
VE_AVX2 inline __m256i MixEight(const uint32_t* src, const Taps& t, int32_t i) {
    const __m256i zero = _mm256_setzero_si256(), high = _mm256_set1_epi32(int(0xFF00FF00u));
    // Per pixel, in both words: fx, fy << 8 and (256 - fy) << 8 (0 for a
    // fraction of 0, whose first row counts whole by `whole`).
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.fx + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.fy + i));
    const __m256i fx = _mm256_or_si256(x, _mm256_slli_epi32(x, 16));
    const __m256i y8 = _mm256_slli_epi32(y, 8);
    const __m256i fy = _mm256_or_si256(y8, _mm256_slli_epi32(y8, 16));
    const __m256i gy = _mm256_sub_epi16(zero, fy), whole = _mm256_cmpeq_epi32(y, zero);
    __m256i a, b, c, d;
    RowOf<Edge>(src, t.at + i, t.right + i, a, b);
    RowOf<Edge>(src, t.below + i, t.right + i, c, d);
    const Across top = AcrossOf(a, b, fx), bottom = AcrossOf(c, d, fx);
    const __m256i even = Down(top.even, bottom.even, gy, fy, whole);
    const __m256i odd = Down(top.odd, bottom.odd, gy, fy, whole);
    return _mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_and_si256(odd, high));
}

// The last pixels of a run, padded to a step with copies of the first.
struct LastTaps {
    int32_t at[8], below[8], right[8], fx[8], fy[8];
};

}  // namespace

// Eight pixels a step, the last few in a padded step.
VE_AVX2 void MixTapsAvx2(const uint32_t* src, const RowTapsOut& t, int32_t first, const uint32_t* keep, uint32_t* out,
                         int32_t n) {
    const __m256i byte3 = _mm256_set1_epi32(int(0xFF000000u)), one = _mm256_set1_epi32(1);
    const uint32_t* own = keep ? keep : out;
    int32_t i = first;
    for (; i + 8 <= n; i += 8) {
        const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.right + i));
        const bool edge = _mm256_movemask_epi8(_mm256_cmpeq_epi32(right, one)) != -1;
        const __m256i mixed = edge ? MixEight<true>(src, t, i) : MixEight<false>(src, t, i);
        const __m256i kept = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(own + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(mixed, kept, byte3));
    }
    if (i >= n) return;
    const size_t count = size_t(n - i);
    LastTaps last;
    for (int32_t j = 0; j < 8; ++j) {
        const int32_t k = i + j < n ? i + j : i;
        last.at[j] = t.at[k];
        last.below[j] = t.below[k];
        last.right[j] = t.right[k];
        last.fx[j] = t.fx[k];
        last.fy[j] = t.fy[k];
    }
    uint32_t kept[8] = {}, mixed[8];
    std::memcpy(kept, own + i, count * 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed),
                        _mm256_blendv_epi8(MixEight<true>(src, last, 0),
                                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept)), byte3));
    std::memcpy(out + i, mixed, count * 4);
}

#endif
