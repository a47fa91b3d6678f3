#include "hsvrows.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "composite.h"
#include "parallel.h"

namespace {

// The products of the HSV effect, each stored as a float: the hue and
// saturation factors are the single-precision 1/180 and 0.01, the value
// factor the double 0.01.
constexpr double kHueFactor = 0.0055555557f, kSaturationFactor = 0.01f, kValueFactor = 0.01;

uint8_t ByteOf(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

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

#endif

}  // namespace

HsvColor ScaleHsvPixel(uint8_t* p, const HsvScale& s) {
    HsvColor hsv{{p[0], p[1], p[2]}, 0, 0, 0};
    hsv.FromRgb();
    hsv.hue = static_cast<float>(s.hue * double(hsv.hue) * kHueFactor);
    hsv.saturation = static_cast<float>(s.saturation * double(hsv.saturation) * kSaturationFactor);
    hsv.value = static_cast<float>(s.value * double(hsv.value) * kValueFactor);
    hsv.ToRgb();
    // ToRgb limits the components to 255; a hand-made negative factor could
    // leave one below 0.
    for (int c = 0; c < 3; ++c) p[c] = ByteOf(hsv.c[c]);
    return hsv;
}

void HsvScaleRun(uint8_t* px, int64_t n, const HsvScale& scale) {
    int64_t i = 0;
#if defined(__x86_64__)
    if (VectorLevel() >= kAvx2) i = HsvScaleRunAvx2(px, n, scale);
#endif
    for (; i < n; ++i) ScaleHsvPixel(px + i * 4, scale);
}

int64_t HsvBlendRunVector(bool valueMode, int32_t opacity, const uint8_t* src, uint8_t* dst, int64_t n) {
#if defined(__x86_64__)
    if (VectorLevel() >= kAvx2) return HsvBlendRunAvx2(valueMode, opacity, src, dst, n);
#endif
    (void)valueMode, (void)opacity, (void)src, (void)dst, (void)n;
    return 0;
}
