// The vector forms of the HSV conversions, whose rule is ScaleHsvPixel and
// HsvColor (hsvrows.cpp, composite.h): four pixels at a time with AVX2 and
// eight with AVX-512, in double lanes.
#include "hsvrows.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "bytevec.h"
#include "composite.h"

namespace {

#if defined(__x86_64__)

#define VE_AVX2 __attribute__((target("avx2")))

// Four pixels in 32-bit lanes and in double lanes.
struct Lanes {
    __m128i c0, c1, c2;
};

VE_AVX2 inline __m256d ToDouble(__m128i v) { return _mm256_cvtepi32_pd(v); }
// static_cast<float> and back: the double nearest to the rounded float.
VE_AVX2 inline __m256d AsFloat(__m256d v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }
// TruncToInt32: truncation, INT32_MIN for NaN and out-of-range values.
VE_AVX2 inline __m128i Trunc(__m256d v) { return _mm256_cvttpd_epi32(v); }
VE_AVX2 inline __m128i Select(__m128i mask, __m128i yes, __m128i no) { return _mm_blendv_epi8(no, yes, mask); }
// A mask of double lanes as a mask of 32-bit lanes, and back.
VE_AVX2 inline __m128i Narrow(__m256d mask) {
    const __m256i odd = _mm256_permutevar8x32_epi32(_mm256_castpd_si256(mask), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    return _mm256_castsi256_si128(odd);
}
VE_AVX2 inline __m256d Widen(__m128i mask) { return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(mask)); }
VE_AVX2 inline __m256d SelectD(__m256d mask, __m256d yes, __m256d no) { return _mm256_blendv_pd(no, yes, mask); }

VE_AVX2 inline Lanes Unpack(__m128i px) {
    const __m128i low = _mm_set1_epi32(0xFF);
    return {_mm_and_si128(px, low), _mm_and_si128(_mm_srli_epi32(px, 8), low),
            _mm_and_si128(_mm_srli_epi32(px, 16), low)};
}

// Bytes 0..2 from the components limited to 0..255, byte 3 from keep.
VE_AVX2 inline __m128i ToByte(__m128i v) {
    return _mm_min_epi32(_mm_max_epi32(v, _mm_setzero_si128()), _mm_set1_epi32(255));
}
VE_AVX2 inline __m128i Pack(const Lanes& c, __m128i keep) {
    const __m128i colour = _mm_or_si128(ToByte(c.c0), _mm_or_si128(_mm_slli_epi32(ToByte(c.c1), 8),
                                                                    _mm_slli_epi32(ToByte(c.c2), 16)));
    return _mm_or_si128(colour, _mm_and_si128(keep, _mm_set1_epi32(int32_t(0xFF000000u))));
}

VE_AVX2 inline __m128i Max3(const Lanes& c) { return _mm_max_epi32(c.c0, _mm_max_epi32(c.c1, c.c2)); }

// FromRgb's hue and saturation (as doubles holding floats); the value is the
// largest component, Max3.
VE_AVX2 inline void HueAndSaturation(const Lanes& c, __m256d& hue, __m256d& saturation) {
    const __m128i mx = Max3(c), mn = _mm_min_epi32(c.c0, _mm_min_epi32(c.c1, c.c2));
    const __m256d dmx = ToDouble(mx), d = ToDouble(_mm_sub_epi32(mx, mn));
    const __m256d zero = _mm256_setzero_pd();
    // (max - min) / max, 0 where max is 0 (and the quotient 0 / 0).
    const __m256d positive = _mm256_cmp_pd(dmx, zero, _CMP_NEQ_OQ);
    saturation = _mm256_and_pd(positive, AsFloat(_mm256_div_pd(d, dmx)));
    // The sector of the largest component, the first that holds on ties.
    const __m128i first = _mm_cmpeq_epi32(c.c0, mx);
    const __m128i second = _mm_andnot_si128(first, _mm_cmpeq_epi32(c.c1, mx));
    const __m128i numerator = Select(first, _mm_sub_epi32(c.c1, c.c2),
                                     Select(second, _mm_sub_epi32(c.c2, c.c0), _mm_sub_epi32(c.c0, c.c1)));
    const __m256d q = _mm256_div_pd(ToDouble(numerator), d);
    // h = q, 2 + q or 4 + q; the first sector adds nothing (q + 0 would turn
    // -0 into +0, and q is never -0 anyway).
    const __m256d base = ToDouble(Select(first, _mm_setzero_si128(), Select(second, _mm_set1_epi32(2), _mm_set1_epi32(4))));
    __m256d h = SelectD(Widen(first), q, _mm256_add_pd(base, q));
    h = _mm256_mul_pd(h, _mm256_set1_pd(60));
    // h lies in -60 .. 300: one turn brings it into 0 .. 360.
    h = SelectD(_mm256_cmp_pd(h, zero, _CMP_LT_OQ), _mm256_add_pd(h, _mm256_set1_pd(360)), h);
    // A grey pixel (saturation 0) has hue -1.
    const __m256d grey = _mm256_cmp_pd(saturation, zero, _CMP_EQ_OQ);
    hue = SelectD(grey, _mm256_set1_pd(-1), AsFloat(h));
}

// ToRgb from hue, saturation and value (doubles holding floats); keep holds
// the components a hue of 360 or more leaves. The components are not yet
// limited to 255 (Pack limits them).
VE_AVX2 inline Lanes ToRgb(__m256d hue, __m256d saturation, __m256d value, const Lanes& keep) {
    const __m256d one = _mm256_set1_pd(1);
    saturation = SelectD(_mm256_cmp_pd(saturation, one, _CMP_GT_OQ), one, saturation);
    const __m128i v = Trunc(value);
    const __m256d quotient = AsFloat(_mm256_mul_pd(hue, _mm256_set1_pd(1.0 / 60.0)));
    const __m128i i = Trunc(quotient);
    const __m256d f = AsFloat(_mm256_sub_pd(quotient, ToDouble(i)));
    const __m128i p = Trunc(_mm256_mul_pd(_mm256_sub_pd(one, saturation), value));
    const __m128i q = Trunc(_mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(f, saturation)), value));
    const __m128i t = Trunc(_mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(_mm256_sub_pd(one, f), saturation)), value));
    const __m128i s0 = _mm_cmpeq_epi32(i, _mm_set1_epi32(0)), s1 = _mm_cmpeq_epi32(i, _mm_set1_epi32(1)),
                  s2 = _mm_cmpeq_epi32(i, _mm_set1_epi32(2)), s3 = _mm_cmpeq_epi32(i, _mm_set1_epi32(3)),
                  s4 = _mm_cmpeq_epi32(i, _mm_set1_epi32(4)), s5 = _mm_cmpeq_epi32(i, _mm_set1_epi32(5));
    Lanes out;
    // By sector: 0 (V, t, p), 1 (q, V, p), 2 (p, V, t), 3 (p, q, V), 4 (t, p, V), 5 (V, p, q).
    out.c0 = Select(_mm_or_si128(s0, s5), v, Select(s1, q, Select(_mm_or_si128(s2, s3), p, Select(s4, t, keep.c0))));
    out.c1 = Select(_mm_or_si128(s1, s2), v, Select(s0, t, Select(_mm_or_si128(s4, s5), p, Select(s3, q, keep.c1))));
    out.c2 = Select(_mm_or_si128(s3, s4), v, Select(_mm_or_si128(s0, s1), p, Select(s2, t, Select(s5, q, keep.c2))));
    // Saturation 0: every component is the value.
    const __m128i greyMask = Narrow(_mm256_cmp_pd(saturation, _mm256_setzero_pd(), _CMP_EQ_OQ));
    out.c0 = Select(greyMask, v, out.c0);
    out.c1 = Select(greyMask, v, out.c1);
    out.c2 = Select(greyMask, v, out.c2);
    return out;
}

VE_AVX2 int64_t HsvScaleRunAvx2(uint8_t* px, int64_t n, const HsvScale& s) {
    const __m256d hueFactor = _mm256_set1_pd(s.hue), satFactor = _mm256_set1_pd(s.saturation),
                  valFactor = _mm256_set1_pd(s.value);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(px + i * 4);
        const __m128i pixels = _mm_loadu_si128(at);
        const Lanes c = Unpack(pixels);
        __m256d hue, saturation;
        HueAndSaturation(c, hue, saturation);
        hue = AsFloat(_mm256_mul_pd(_mm256_mul_pd(hueFactor, hue), _mm256_set1_pd(kHueFactor)));
        saturation = AsFloat(_mm256_mul_pd(_mm256_mul_pd(satFactor, saturation), _mm256_set1_pd(kSaturationFactor)));
        const __m256d value = AsFloat(_mm256_mul_pd(_mm256_mul_pd(valFactor, ToDouble(Max3(c))), _mm256_set1_pd(kValueFactor)));
        _mm_storeu_si128(at, Pack(ToRgb(hue, saturation, value, c), pixels));
    }
    return i;
}

// The opacity table's (s x op) / 255: (x + 1 + (x >> 8)) >> 8 with x = s x op,
// exact for every x up to 65025.
VE_AVX2 inline __m128i Scale(__m128i s, __m128i op) {
    const __m128i x = _mm_mullo_epi32(s, op);
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
}

VE_AVX2 int64_t HsvBlendRunAvx2(bool valueMode, int32_t opacity, const uint8_t* src, uint8_t* dst, int64_t n) {
    const __m128i op = _mm_set1_epi32(opacity);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i * 4));
        const Lanes s = Unpack(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4)));
        const Lanes S{Scale(s.c0, op), Scale(s.c1, op), Scale(s.c2, op)};
        const Lanes D = Unpack(d);
        const Lanes& hs = valueMode ? D : S;
        const Lanes& va = valueMode ? S : D;
        __m256d hue, saturation;
        HueAndSaturation(hs, hue, saturation);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4),
                         Pack(ToRgb(hue, saturation, ToDouble(Max3(va)), va), d));
    }
    return i;
}

#undef VE_AVX2

#define VE_AVX512 __attribute__((target("avx512f,avx512vl,avx512bw")))
// GCC 12's 512-bit conversion intrinsics start from an undefined register,
// which its own flow analysis takes for an uninitialised read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Eight pixels in 32-bit lanes, with their doubles in 512-bit lanes.
struct Lanes8 {
    __m256i c0, c1, c2;
};

VE_AVX512 inline Lanes8 Unpack8(__m256i px) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    return {_mm256_and_si256(px, low), _mm256_and_si256(_mm256_srli_epi32(px, 8), low),
            _mm256_and_si256(_mm256_srli_epi32(px, 16), low)};
}
VE_AVX512 inline __m256i Max3(const Lanes8& c) { return _mm256_max_epi32(c.c0, _mm256_max_epi32(c.c1, c.c2)); }
VE_AVX512 inline __m512d ToDouble8(__m256i v) { return _mm512_cvtepi32_pd(v); }
VE_AVX512 inline __m512d AsFloat8(__m512d v) { return _mm512_cvtps_pd(_mm512_cvtpd_ps(v)); }
// Truncation, INT32_MIN for NaN and out-of-range values, as TruncToInt32.
VE_AVX512 inline __m256i Trunc8(__m512d v) { return _mm512_cvttpd_epi32(v); }
VE_AVX512 inline __m256i Select8(__mmask8 mask, __m256i yes, __m256i no) { return _mm256_mask_blend_epi32(mask, no, yes); }

// FromRgb's hue and saturation, each through one single-precision division
// of integers. With d = max - min, FromRgb's doubles round to the float
// nearest to the exact quotients d / max and 60 (b d + n) / d (plus 360 when
// negative), where b is 0, 2 or 4 by the sector and n the sector's
// difference: those quotients have denominators of at most 255, so they are
// floats or lie far from the midway points between floats, further than the
// few double roundings on the way can move them. A float division rounds the
// exact quotient once, to the same float. The tests compare both over every
// colour. A grey pixel (d = 0) has saturation 0 and hue -1.
VE_AVX512 inline void HueAndSaturation8(const Lanes8& c, __m256i mx, __m256& hue, __m256& saturation) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i d = _mm256_sub_epi32(mx, _mm256_min_epi32(c.c0, _mm256_min_epi32(c.c1, c.c2)));
    const __mmask8 coloured = _mm256_cmpneq_epi32_mask(d, zero);
    const __m256 fd = _mm256_cvtepi32_ps(d);
    saturation = _mm256_maskz_div_ps(coloured, fd, _mm256_cvtepi32_ps(mx));
    // The sector of the largest component, the first that holds on ties.
    const __mmask8 first = _mm256_cmpeq_epi32_mask(c.c0, mx);
    const __mmask8 second = static_cast<__mmask8>(~first & _mm256_cmpeq_epi32_mask(c.c1, mx));
    const __m256i n = Select8(first, _mm256_sub_epi32(c.c1, c.c2),
                              Select8(second, _mm256_sub_epi32(c.c2, c.c0), _mm256_sub_epi32(c.c0, c.c1)));
    const __m256i b60 = Select8(first, zero, Select8(second, _mm256_set1_epi32(120), _mm256_set1_epi32(240)));
    __m256i a = _mm256_add_epi32(_mm256_mullo_epi32(n, _mm256_set1_epi32(60)), _mm256_mullo_epi32(b60, d));
    // Only the first sector goes below 0: one turn of 360 d.
    a = _mm256_mask_add_epi32(a, _mm256_cmplt_epi32_mask(a, zero), a, _mm256_mullo_epi32(d, _mm256_set1_epi32(360)));
    hue = _mm256_mask_div_ps(_mm256_set1_ps(-1.0f), coloured, _mm256_cvtepi32_ps(a), fd);
}

// ToRgb as the four-lane form above, eight lanes at a time.
VE_AVX512 inline Lanes8 ToRgb8(__m512d hue, __m512d saturation, __m512d value, const Lanes8& keep) {
    const __m512d one = _mm512_set1_pd(1);
    saturation = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(saturation, one, _CMP_GT_OQ), saturation, one);
    const __m256i v = Trunc8(value);
    const __m512d quotient = AsFloat8(_mm512_mul_pd(hue, _mm512_set1_pd(1.0 / 60.0)));
    const __m256i i = Trunc8(quotient);
    const __m512d f = AsFloat8(_mm512_sub_pd(quotient, ToDouble8(i)));
    const __m256i p = Trunc8(_mm512_mul_pd(_mm512_sub_pd(one, saturation), value));
    const __m256i q = Trunc8(_mm512_mul_pd(_mm512_sub_pd(one, _mm512_mul_pd(f, saturation)), value));
    const __m256i t = Trunc8(_mm512_mul_pd(_mm512_sub_pd(one, _mm512_mul_pd(_mm512_sub_pd(one, f), saturation)), value));
    const __mmask8 s0 = _mm256_cmpeq_epi32_mask(i, _mm256_set1_epi32(0)), s1 = _mm256_cmpeq_epi32_mask(i, _mm256_set1_epi32(1)),
                   s2 = _mm256_cmpeq_epi32_mask(i, _mm256_set1_epi32(2)), s3 = _mm256_cmpeq_epi32_mask(i, _mm256_set1_epi32(3)),
                   s4 = _mm256_cmpeq_epi32_mask(i, _mm256_set1_epi32(4)), s5 = _mm256_cmpeq_epi32_mask(i, _mm256_set1_epi32(5));
    // Saturation 0: every component is the value.
    const __mmask8 grey = _mm512_cmp_pd_mask(saturation, _mm512_setzero_pd(), _CMP_EQ_OQ);
    Lanes8 out;
    out.c0 = Select8(s0 | s5 | grey, v, Select8(s1, q, Select8(s2 | s3, p, Select8(s4, t, keep.c0))));
    out.c1 = Select8(s1 | s2 | grey, v, Select8(s0, t, Select8(s4 | s5, p, Select8(s3, q, keep.c1))));
    out.c2 = Select8(s3 | s4 | grey, v, Select8(s0 | s1, p, Select8(s2, t, Select8(s5, q, keep.c2))));
    return out;
}

VE_AVX512 inline __m256i ToByte8(__m256i v) {
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}
VE_AVX512 inline __m256i Pack8(const Lanes8& c, __m256i keep) {
    const __m256i colour = _mm256_or_si256(
        ToByte8(c.c0), _mm256_or_si256(_mm256_slli_epi32(ToByte8(c.c1), 8), _mm256_slli_epi32(ToByte8(c.c2), 16)));
    return _mm256_or_si256(colour, _mm256_and_si256(keep, _mm256_set1_epi32(int32_t(0xFF000000u))));
}

VE_AVX512 int64_t HsvScaleRunAvx512(uint8_t* px, int64_t n, const HsvScale& s) {
    const __m512d hueFactor = _mm512_set1_pd(s.hue), satFactor = _mm512_set1_pd(s.saturation),
                  valFactor = _mm512_set1_pd(s.value);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i* at = reinterpret_cast<__m256i*>(px + i * 4);
        const __m256i pixels = _mm256_loadu_si256(at);
        const Lanes8 c = Unpack8(pixels);
        const __m256i mx = Max3(c);
        __m256 hue0, saturation0;
        HueAndSaturation8(c, mx, hue0, saturation0);
        const __m512d hue =
            AsFloat8(_mm512_mul_pd(_mm512_mul_pd(hueFactor, _mm512_cvtps_pd(hue0)), _mm512_set1_pd(kHueFactor)));
        const __m512d saturation = AsFloat8(
            _mm512_mul_pd(_mm512_mul_pd(satFactor, _mm512_cvtps_pd(saturation0)), _mm512_set1_pd(kSaturationFactor)));
        const __m512d value = AsFloat8(_mm512_mul_pd(_mm512_mul_pd(valFactor, ToDouble8(mx)), _mm512_set1_pd(kValueFactor)));
        _mm256_storeu_si256(at, Pack8(ToRgb8(hue, saturation, value, c), pixels));
    }
    return i;
}

VE_AVX512 inline __m256i Scale8(__m256i s, __m256i op) {
    const __m256i x = _mm256_mullo_epi32(s, op);
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
}

VE_AVX512 int64_t HsvBlendRunAvx512(bool valueMode, int32_t opacity, const uint8_t* src, uint8_t* dst, int64_t n) {
    const __m256i op = _mm256_set1_epi32(opacity);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i * 4));
        const Lanes8 s = Unpack8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i * 4)));
        const Lanes8 S{Scale8(s.c0, op), Scale8(s.c1, op), Scale8(s.c2, op)};
        const Lanes8 D = Unpack8(d);
        const Lanes8& hs = valueMode ? D : S;
        const Lanes8& va = valueMode ? S : D;
        __m256 hue, saturation;
        HueAndSaturation8(hs, Max3(hs), hue, saturation);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i * 4),
                            Pack8(ToRgb8(_mm512_cvtps_pd(hue), _mm512_cvtps_pd(saturation), ToDouble8(Max3(va)), va), d));
    }
    return i;
}

VE_AVX512 int64_t HueAndSaturationAvx512(const uint8_t* px, int64_t n, float* hue, float* saturation) {
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const Lanes8 c = Unpack8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + i * 4)));
        __m256 h, s;
        HueAndSaturation8(c, Max3(c), h, s);
        _mm256_storeu_ps(hue + i, h);
        _mm256_storeu_ps(saturation + i, s);
    }
    return i;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#undef VE_AVX512

#endif

}  // namespace

int64_t HsvScaleRunVector(uint8_t* px, int64_t n, const HsvScale& scale) {
    int64_t i = 0;
#if defined(__x86_64__)
    if (VectorLevel() >= kAvx512) i = HsvScaleRunAvx512(px, n, scale);
    if (VectorLevel() >= kAvx2) i += HsvScaleRunAvx2(px + i * 4, n - i, scale);
#else
    (void)px, (void)n, (void)scale;
#endif
    return i;
}

int64_t HsvBlendRunVector(bool valueMode, int32_t opacity, const uint8_t* src, uint8_t* dst, int64_t n) {
#if defined(__x86_64__)
    int64_t i = 0;
    if (VectorLevel() >= kAvx512) i = HsvBlendRunAvx512(valueMode, opacity, src, dst, n);
    if (VectorLevel() >= kAvx2) i += HsvBlendRunAvx2(valueMode, opacity, src + i * 4, dst + i * 4, n - i);
    return i;
#else
    (void)valueMode, (void)opacity, (void)src, (void)dst, (void)n;
    return 0;
#endif
}

int64_t HueAndSaturationVector(const uint8_t* px, int64_t n, float* hue, float* saturation) {
#if defined(__x86_64__)
    if (VectorLevel() >= kAvx512) return HueAndSaturationAvx512(px, n, hue, saturation);
#endif
    (void)px, (void)n, (void)hue, (void)saturation;
    return 0;
}
