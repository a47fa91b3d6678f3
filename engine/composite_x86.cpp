#include "composite_x86.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "bytevec.h"
#include "composite.h"

namespace {

#if defined(__SSE2__)

// Sixteen bytes (four pixels) at a time. The channel arithmetic runs in
// 16-bit lanes, exactly as the per-pixel formulas:
//  - the opacity table (s x op) / 255 is (x + 1 + (x >> 8)) >> 8 with
//    x = s x op, exact for every x up to 65025;
//  - the divisions by 256 of non-negative products are shifts; Normal's
//    division of a signed product, which truncates toward zero, is taken by
//    sign and magnitude;
//  - Shade is the shade table in closed form (for s <= 128: (S x D) >> 7;
//    above: S + floor(p / 127) with p = (255 - S) x (D - 128), one less when p
//    is a positive multiple of 127, as the single-precision 1/127 gives);
//  - byte 3 of the destination is put back through a mask.
struct Simd {
    __m128i zero = _mm_setzero_si128();
    __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    __m128i ones8 = _mm_set1_epi8(1);
    __m128i one16 = _mm_set1_epi16(1);
    __m128i c255 = _mm_set1_epi16(255);
    __m128i c128 = _mm_set1_epi16(128);
    __m128i op;    // opacity in every 16-bit lane
    __m128i keep;  // 255 - opacity in every 16-bit lane
    bool fullOpacity;

    explicit Simd(int32_t opacity)
        : op(_mm_set1_epi16(static_cast<int16_t>(opacity))),
          keep(_mm_set1_epi16(static_cast<int16_t>(255 - opacity))),
          fullOpacity(opacity == 255) {}

    __m128i Lo(__m128i v) const { return _mm_unpacklo_epi8(v, zero); }
    __m128i Hi(__m128i v) const { return _mm_unpackhi_epi8(v, zero); }
    // (v x op) / 255 in 16-bit lanes holding bytes.
    __m128i Scale16(__m128i v) const {
        const __m128i x = _mm_mullo_epi16(v, op);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one16), _mm_srli_epi16(x, 8)), 8);
    }
    __m128i Scale(__m128i s) const {
        if (fullOpacity) return s;
        return _mm_packus_epi16(Scale16(Lo(s)), Scale16(Hi(s)));
    }
    // (a x b) >> 8 of bytes, in bytes.
    __m128i MulShift8(__m128i a, __m128i b) const {
        return _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(Lo(a), Lo(b)), 8),
                                _mm_srli_epi16(_mm_mullo_epi16(Hi(a), Hi(b)), 8));
    }
    __m128i Select(__m128i mask, __m128i yes, __m128i no) const {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    }

    // The three 16-bit lane formulas.
    __m128i Overlay16(__m128i S, __m128i D) const {
        const __m128i screen = _mm_sub_epi16(
            c255, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, S), _mm_sub_epi16(c255, D)), 8));
        const __m128i a = _mm_mullo_epi16(screen, D);  // at most 65025
        const __m128i b = _mm_mullo_epi16(_mm_srli_epi16(_mm_mullo_epi16(S, D), 8), _mm_sub_epi16(c255, D));
        // (a + b) >> 8 without leaving 16 bits: floor((a + b) / 2) >> 7.
        const __m128i half = _mm_sub_epi16(_mm_avg_epu16(a, b), _mm_and_si128(_mm_xor_si128(a, b), one16));
        return _mm_srli_epi16(half, 7);
    }
    __m128i Shade16(__m128i S, __m128i D) const {
        const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(S, D), 7);
        const __m128i p = _mm_mullo_epi16(_mm_sub_epi16(c255, S), _mm_sub_epi16(D, c128));
        // n = p - (p > 0) + 127 x 128 lies in 128 .. 32257, and n / 127 is
        // (n x 33027) >> 22 over that whole range.
        const __m128i n = _mm_add_epi16(_mm_add_epi16(p, _mm_cmpgt_epi16(p, zero)), _mm_set1_epi16(16256));
        const __m128i q = _mm_sub_epi16(_mm_srli_epi16(_mm_mulhi_epu16(n, _mm_set1_epi16(int16_t(33027))), 6), c128);
        const __m128i high = _mm_add_epi16(S, q);
        return Select(_mm_cmpgt_epi16(S, c128), high, low);
    }

    template <int Mode>
    __m128i Blend(__m128i s, __m128i d) const {
        if constexpr (Mode == kBlendNormal) {
            // s + ((D - s) x (255 - op)) / 256 by sign and magnitude.
            const __m128i up = _mm_subs_epu8(d, s), down = _mm_subs_epu8(s, d);
            auto part = [&](__m128i m) {
                return _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(Lo(m), keep), 8),
                                        _mm_srli_epi16(_mm_mullo_epi16(Hi(m), keep), 8));
            };
            return _mm_sub_epi8(_mm_add_epi8(s, part(up)), part(down));
        } else if constexpr (Mode == kBlendScreen || Mode == kBlendOverlay || Mode == kBlendShade) {
            __m128i Sl = Lo(s), Sh = Hi(s);
            if (!fullOpacity) Sl = Scale16(Sl), Sh = Scale16(Sh);
            const __m128i Dl = Lo(d), Dh = Hi(d);
            if constexpr (Mode == kBlendScreen) {
                auto screen = [&](__m128i S, __m128i D) {
                    return _mm_sub_epi16(
                        c255, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, S), _mm_sub_epi16(c255, D)), 8));
                };
                return _mm_packus_epi16(screen(Sl, Dl), screen(Sh, Dh));
            } else if constexpr (Mode == kBlendOverlay) {
                return _mm_packus_epi16(Overlay16(Sl, Dl), Overlay16(Sh, Dh));
            } else {
                return _mm_packus_epi16(Shade16(Sl, Dl), Shade16(Sh, Dh));
            }
        } else {
            const __m128i S = Scale(s);
            if constexpr (Mode == kBlendAdd) return _mm_adds_epu8(d, S);
            else if constexpr (Mode == kBlendMiddle)
                return _mm_sub_epi8(_mm_avg_epu8(d, S), _mm_and_si128(_mm_xor_si128(d, S), ones8));
            else if constexpr (Mode == kBlendSubtract) return _mm_subs_epu8(d, S);
            else if constexpr (Mode == kBlendDifference) return _mm_or_si128(_mm_subs_epu8(S, d), _mm_subs_epu8(d, S));
            else if constexpr (Mode == kBlendMultiply) return MulShift8(S, d);
            else if constexpr (Mode == kBlendLighten) return _mm_max_epu8(S, d);
            else if constexpr (Mode == kBlendDarken) return _mm_min_epu8(S, d);
            else if constexpr (Mode == kBlendAnd) return _mm_and_si128(d, S);
            else if constexpr (Mode == kBlendXor) return _mm_xor_si128(d, S);
            else if constexpr (Mode == kBlendOr) return _mm_or_si128(d, S);
            else if constexpr (Mode == kBlendOverColor || Mode == kBlendSkipColor) {
                // A pixel whose three colour bytes are all zero is black.
                const __m128i black = _mm_cmpeq_epi32(_mm_and_si128(d, colour), zero);
                return Mode == kBlendOverColor ? Select(black, d, S) : Select(black, S, d);
            }
        }
    }

    template <int Mode>
    void Pixels4(const uint8_t* src, uint8_t* dst) const {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), Select(colour, Blend<Mode>(s, d), d));
    }
};

#if defined(__x86_64__)

#define VE_AVX512 __attribute__((target("avx512f,avx512bw")))

// Screen, Overlay and Shade 64 bytes (sixteen pixels) at a time: the 16-bit
// lane formulas of Simd above, lane for lane, in 512-bit registers. The
// unpacks and the pack work within each 128-bit quarter, so the bytes come
// back in their places.
struct Simd512 {
    __m512i zero, one16, c255, c128, op;
    bool fullOpacity;

    VE_AVX512 explicit Simd512(int32_t opacity)
        : zero(_mm512_setzero_si512()), one16(_mm512_set1_epi16(1)), c255(_mm512_set1_epi16(255)),
          c128(_mm512_set1_epi16(128)), op(_mm512_set1_epi16(static_cast<int16_t>(opacity))),
          fullOpacity(opacity == 255) {}

    VE_AVX512 __m512i Scale16(__m512i v) const {
        const __m512i x = _mm512_mullo_epi16(v, op);
        return _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(x, one16), _mm512_srli_epi16(x, 8)), 8);
    }
    VE_AVX512 __m512i Screen16(__m512i S, __m512i D) const {
        return _mm512_sub_epi16(
            c255, _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(c255, S), _mm512_sub_epi16(c255, D)), 8));
    }
    VE_AVX512 __m512i Overlay16(__m512i S, __m512i D) const {
        const __m512i a = _mm512_mullo_epi16(Screen16(S, D), D);
        const __m512i b = _mm512_mullo_epi16(_mm512_srli_epi16(_mm512_mullo_epi16(S, D), 8), _mm512_sub_epi16(c255, D));
        const __m512i half = _mm512_sub_epi16(_mm512_avg_epu16(a, b), _mm512_and_si512(_mm512_xor_si512(a, b), one16));
        return _mm512_srli_epi16(half, 7);
    }
    VE_AVX512 __m512i Shade16(__m512i S, __m512i D) const {
        const __m512i low = _mm512_srli_epi16(_mm512_mullo_epi16(S, D), 7);
        const __m512i p = _mm512_mullo_epi16(_mm512_sub_epi16(c255, S), _mm512_sub_epi16(D, c128));
        const __m512i m = _mm512_add_epi16(p, _mm512_set1_epi16(16256));
        const __m512i n = _mm512_mask_sub_epi16(m, _mm512_cmpgt_epi16_mask(p, zero), m, one16);
        const __m512i q = _mm512_sub_epi16(
            _mm512_srli_epi16(_mm512_mulhi_epu16(n, _mm512_set1_epi16(int16_t(33027))), 6), c128);
        return _mm512_mask_blend_epi16(_mm512_cmpgt_epi16_mask(S, c128), low, _mm512_add_epi16(S, q));
    }
    template <int Mode>
    VE_AVX512 __m512i Blend16(__m512i S, __m512i D) const {
        if constexpr (Mode == kBlendScreen) return Screen16(S, D);
        else if constexpr (Mode == kBlendOverlay) return Overlay16(S, D);
        else return Shade16(S, D);
    }
};

template <int Mode>
VE_AVX512 int64_t BlendRunAvx512(const uint8_t* src, uint8_t* dst, int64_t n, int32_t opacity) {
    const Simd512 simd(opacity);
    // Bytes 0, 1 and 2 of every pixel; byte 3 of the destination stays.
    const __mmask64 colour = 0x7777777777777777ull;
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i s = _mm512_loadu_si512(src + i * 4), d = _mm512_loadu_si512(dst + i * 4);
        __m512i Sl = _mm512_unpacklo_epi8(s, simd.zero), Sh = _mm512_unpackhi_epi8(s, simd.zero);
        if (!simd.fullOpacity) Sl = simd.Scale16(Sl), Sh = simd.Scale16(Sh);
        const __m512i Dl = _mm512_unpacklo_epi8(d, simd.zero), Dh = _mm512_unpackhi_epi8(d, simd.zero);
        const __m512i r = _mm512_packus_epi16(simd.Blend16<Mode>(Sl, Dl), simd.Blend16<Mode>(Sh, Dh));
        _mm512_storeu_si512(dst + i * 4, _mm512_mask_blend_epi8(colour, d, r));
    }
    return i;
}

#undef VE_AVX512

#endif

#endif

}  // namespace

int64_t BlendRunVector(int32_t mode, const uint8_t* src, uint8_t* dst, int64_t n, int32_t opacity) {
    int64_t done = 0;
#if defined(__SSE2__)
    WithMode(mode, [&](auto m) {
        constexpr int Mode = decltype(m)::value;
        if constexpr (Mode != kBlendValue && Mode != kBlendColor) {
            const Simd simd(opacity);
            int64_t i = 0;
#if defined(__x86_64__)
            if constexpr (Mode == kBlendScreen || Mode == kBlendOverlay || Mode == kBlendShade)
                if (VectorLevel() >= kAvx512) i = BlendRunAvx512<Mode>(src, dst, n, opacity);
#endif
            for (; i + 4 <= n; i += 4) simd.Pixels4<Mode>(src + i * 4, dst + i * 4);
            if (i < n) {
                // The last one to three pixels through a small block, with
                // the same arithmetic.
                alignas(16) uint8_t s[16] = {}, d[16] = {};
                const size_t bytes = static_cast<size_t>(n - i) * 4;
                std::memcpy(s, src + i * 4, bytes);
                std::memcpy(d, dst + i * 4, bytes);
                simd.Pixels4<Mode>(s, d);
                std::memcpy(dst + i * 4, d, bytes);
            }
            done = n;
        }
    });
#else
    (void)mode, (void)src, (void)dst, (void)n, (void)opacity;
#endif
    return done;
}
