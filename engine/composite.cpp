#include "composite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "brush.h"
#include "bytevec.h"
#include "canvaswalk.h"
#include "fixmath.h"
#include "hsvrows.h"
#include "imagestore.h"
#include "parallel.h"

int32_t g_opacity = 255;
int32_t g_offsetX = 0;
int32_t g_offsetY = 0;
int32_t g_blendCode = 0;
uint8_t g_seamless = 0;
uint8_t* g_selectedBuffer = nullptr;
int32_t g_opacityTable[256];

uint8_t g_weightRed[256];
uint8_t g_weightGreen[256];
uint8_t g_weightBlue[256];
uint8_t g_falloffTable[256][256];
uint8_t g_shadeTable[256][256];
uint8_t g_lerpTable[256][512];
uint8_t g_productTable[524][256];
const uint8_t* const g_lerpZero = &g_lerpTable[0][255];

int32_t g_hsvComponents[3];
float g_hsvHue;
float g_hsvSaturation;
float g_hsvValue;

void InitBlendTables() {
    for (int i = 0; i < 256; ++i) {
        g_weightRed[i] = static_cast<uint8_t>(TruncToInt32(i * 0.246));
        g_weightGreen[i] = static_cast<uint8_t>(TruncToInt32(i * 0.632));
        g_weightBlue[i] = static_cast<uint8_t>(TruncToInt32(i * 0.122));
    }
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c) {
            const double dx = c - 128, dy = 128 - r;
            const double d = 2 * std::sqrt(dx * dx + dy * dy);
            double v = 0.075 * std::exp(-0.002 * d * d) + 0.925 * std::exp(-0.02 * d);
            if (v > 1) v = 1;
            g_falloffTable[r][c] = static_cast<uint8_t>(TruncToInt32(255 * v));
        }
    }
    const double inv127 = static_cast<double>(0.007874015718698502f);
    for (int s = 0; s < 256; ++s) {
        for (int d = 0; d < 256; ++d) {
            double v;
            if (s <= 128) v = s * 0.0078125 * d;
            else v = (255 - s) * inv127 * (d - 128) + s;
            g_shadeTable[s][d] = static_cast<uint8_t>(TruncToInt32(v));
        }
    }
    for (int k = 0; k < 256; ++k)
        for (int c = -255; c <= 255; ++c)
            g_lerpTable[k][c + 255] = static_cast<uint8_t>((k * c) / 255);
    for (int k = 0; k < 524; ++k)
        for (int c = 0; c < 256; ++c) {
            const int v = (k * c) >> 8;
            g_productTable[k][c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
}

void ClearLayer() { FillBytes(g_layer, 0, static_cast<size_t>(g_imageBytes)); }
void CopyImageToLayer() { FastCopy(g_layer, g_image, static_cast<size_t>(g_imageBytes)); }

void MoveImageToLayer() {
    if (!ExchangePlanePixels(g_image, g_layer)) {
        CopyImageToLayerInBands();
        return;
    }
    // A pointer that named one of the two planes names the same plane's
    // pixels still, as after a copy.
    for (uint8_t** p : {&g_drawTarget, &g_selectedBuffer}) {
        if (*p == g_image) *p = g_layer;
        else if (*p == g_layer) *p = g_image;
    }
}

void BuildOpacityTable() {
    const int32_t op = EffectiveOpacity();
    for (int i = 0; i < 256; ++i) g_opacityTable[i] = (i * op) / 255;
}

void RgbToHsv() {
    HsvColor c{{g_hsvComponents[0], g_hsvComponents[1], g_hsvComponents[2]}, g_hsvHue, g_hsvSaturation, g_hsvValue};
    c.FromRgb();
    c.Publish();
}

void HsvToRgb() {
    HsvColor c{{g_hsvComponents[0], g_hsvComponents[1], g_hsvComponents[2]}, g_hsvHue, g_hsvSaturation, g_hsvValue};
    c.ToRgb();
    c.Publish();
}

void HsvColor::Publish() const {
    g_hsvComponents[0] = c[0];
    g_hsvComponents[1] = c[1];
    g_hsvComponents[2] = c[2];
    g_hsvHue = hue;
    g_hsvSaturation = saturation;
    g_hsvValue = value;
}

namespace {

// What every run of one composite shares.
struct RunParams {
    int32_t opacity;       // 0..255
    HsvColor* last;        // Value and Color: where the run leaves its last pixel's state
};

// Value (hue and saturation of D, value of S) or Color (the reverse), with the
// conversion state of the pixel left in hsv.
inline void BlendHsv(bool valueMode, const int32_t* op, const uint8_t* src, uint8_t* dst, HsvColor& hsv) {
    const int32_t S[3] = {op[src[0]], op[src[1]], op[src[2]]};
    const int32_t D[3] = {dst[0], dst[1], dst[2]};
    const int32_t* hs = valueMode ? D : S;
    const int32_t* va = valueMode ? S : D;
    hsv.c[0] = hs[0]; hsv.c[1] = hs[1]; hsv.c[2] = hs[2];
    hsv.FromRgb();
    const float hue = hsv.hue, sat = hsv.saturation;
    hsv.c[0] = va[0]; hsv.c[1] = va[1]; hsv.c[2] = va[2];
    hsv.FromRgb();
    hsv.hue = hue;
    hsv.saturation = sat;
    hsv.ToRgb();
    dst[0] = static_cast<uint8_t>(hsv.c[0]);
    dst[1] = static_cast<uint8_t>(hsv.c[1]);
    dst[2] = static_cast<uint8_t>(hsv.c[2]);
}

// One blend mode on one pixel: a function of the unscaled source pixel and the
// destination pixel that writes the destination's colour bytes. S is the
// source channel after the opacity table, s the unscaled one, D the
// destination channel.
template <int Mode>
inline void Blend(const uint8_t* src, uint8_t* dst, int32_t opacity, HsvColor& hsv) {
    const int32_t* op = g_opacityTable;
    if constexpr (Mode == kBlendValue || Mode == kBlendColor) {
        BlendHsv(Mode == kBlendValue, op, src, dst, hsv);
    } else if constexpr (Mode == kBlendOverColor) {
        if (dst[0] | dst[1] | dst[2]) {
            dst[0] = static_cast<uint8_t>(op[src[0]]);
            dst[1] = static_cast<uint8_t>(op[src[1]]);
            dst[2] = static_cast<uint8_t>(op[src[2]]);
        }
    } else if constexpr (Mode == kBlendSkipColor) {
        if (!(dst[0] | dst[1] | dst[2])) {
            dst[0] = static_cast<uint8_t>(op[src[0]]);
            dst[1] = static_cast<uint8_t>(op[src[1]]);
            dst[2] = static_cast<uint8_t>(op[src[2]]);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            const int32_t s = src[c], S = op[s], D = dst[c];
            int32_t r;
            if constexpr (Mode == kBlendAdd) r = D + S > 255 ? 255 : D + S;
            else if constexpr (Mode == kBlendMiddle) r = (D + S) / 2;
            else if constexpr (Mode == kBlendScreen) r = 255 - ((255 - D) * (255 - S)) / 256;
            else if constexpr (Mode == kBlendOverlay) {
                const int32_t screen = 255 - ((255 - D) * (255 - S)) / 256;
                r = (screen * D + ((S * D) / 256) * (255 - D)) / 256;
            } else if constexpr (Mode == kBlendSubtract) r = D - S < 0 ? 0 : D - S;
            else if constexpr (Mode == kBlendDifference) r = std::abs(S - D);
            else if constexpr (Mode == kBlendMultiply) r = (S * D) / 256 > 255 ? 255 : (S * D) / 256;
            else if constexpr (Mode == kBlendLighten) r = S > D ? S : D;
            else if constexpr (Mode == kBlendDarken) r = S <= D ? S : D;
            else if constexpr (Mode == kBlendShade) r = g_shadeTable[S][D];
            else if constexpr (Mode == kBlendNormal) r = s + ((D - s) * (255 - opacity)) / 256;
            else if constexpr (Mode == kBlendAnd) r = D & S;
            else if constexpr (Mode == kBlendXor) r = D ^ S;
            else if constexpr (Mode == kBlendOr) r = D | S;
            dst[c] = static_cast<uint8_t>(r);
        }
    }
}

// Calls f with the blend mode as a compile-time constant; codes outside
// 0..17 call nothing.
template <class F>
void WithMode(int32_t code, F&& f) {
    switch (code) {
#define VE_MODE(n) case n: f(std::integral_constant<int, n>{}); break;
        VE_MODE(0) VE_MODE(1) VE_MODE(2) VE_MODE(3) VE_MODE(4) VE_MODE(5) VE_MODE(6) VE_MODE(7)
        VE_MODE(8) VE_MODE(9) VE_MODE(10) VE_MODE(11) VE_MODE(12) VE_MODE(13) VE_MODE(14)
        VE_MODE(15) VE_MODE(16) VE_MODE(17)
#undef VE_MODE
        default: break;
    }
}

// A run of n pixels: dst[i] = blend(src[i], dst[i]), pixel after pixel.
using RunKernel = void (*)(const uint8_t* src, uint8_t* dst, int64_t n, const RunParams& p);

template <int Mode>
void BlendRunScalar(const uint8_t* src, uint8_t* dst, int64_t n, const RunParams& p) {
    HsvColor hsv{};
    for (int64_t i = 0; i < n; ++i) Blend<Mode>(src + i * 4, dst + i * 4, p.opacity, hsv);
    if constexpr (Mode == kBlendValue || Mode == kBlendColor)
        if (p.last && n > 0) *p.last = hsv;
}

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

template <int Mode>
void BlendRunSimd(const uint8_t* src, uint8_t* dst, int64_t n, const RunParams& p) {
    if constexpr (Mode == kBlendValue || Mode == kBlendColor) {
        // The vector form as far as it goes; the rest, and always the last
        // pixel of a run that leaves its conversion state, pixel by pixel.
        const int64_t vector = p.last ? n - 1 : n;
        const int64_t done = vector > 0 ? HsvBlendRunVector(Mode == kBlendValue, p.opacity, src, dst, vector) : 0;
        BlendRunScalar<Mode>(src + done * 4, dst + done * 4, n - done, p);
    } else {
        const Simd simd(p.opacity);
        int64_t i = 0;
#if defined(__x86_64__)
        if constexpr (Mode == kBlendScreen || Mode == kBlendOverlay || Mode == kBlendShade)
            if (VectorLevel() >= kAvx512) i = BlendRunAvx512<Mode>(src, dst, n, p.opacity);
#endif
        for (; i + 4 <= n; i += 4) simd.Pixels4<Mode>(src + i * 4, dst + i * 4);
        if (i < n) {
            // The last one to three pixels through a small block, with the
            // same arithmetic.
            alignas(16) uint8_t s[16] = {}, d[16] = {};
            const size_t bytes = static_cast<size_t>(n - i) * 4;
            std::memcpy(s, src + i * 4, bytes);
            std::memcpy(d, dst + i * 4, bytes);
            simd.Pixels4<Mode>(s, d);
            std::memcpy(dst + i * 4, d, bytes);
        }
    }
}

#endif

// The run kernel of a blend code, or nullptr for a code outside 0..17. The
// pixel-by-pixel form reads each source pixel just before its destination
// pixel is written, which is what a source that is also the destination needs.
RunKernel KernelFor(int32_t code, bool pixelByPixel) {
    RunKernel kernel = nullptr;
    WithMode(code, [&](auto m) {
        constexpr int Mode = decltype(m)::value;
#if defined(__SSE2__)
        kernel = pixelByPixel ? BlendRunScalar<Mode> : BlendRunSimd<Mode>;
#else
        (void)pixelByPixel;
        kernel = BlendRunScalar<Mode>;
#endif
    });
    return kernel;
}

// The source and destination share memory: every row in order, pixel by
// pixel, as the reads and writes of one pass fall.
bool Overlap(const uint8_t* a, const uint8_t* b) {
    const size_t bytes = static_cast<size_t>(g_imageBytes);
    return a < b + bytes && b < a + bytes;
}

}  // namespace

void BlendPixel(const uint8_t* src, uint8_t* dst) {
    const int32_t opacity = EffectiveOpacity();
    HsvColor hsv{};
    bool hsvMode = false;
    WithMode(g_blendCode, [&](auto m) {
        constexpr int Mode = decltype(m)::value;
        Blend<Mode>(src, dst, opacity, hsv);
        hsvMode = Mode == kBlendValue || Mode == kBlendColor;
    });
    if (hsvMode) hsv.Publish();
}

// Rows are split into bands; each destination row is one or two runs of
// consecutive pixels (a wrapped row continues at source column 0). The Value
// and Color modes leave the conversion state of the last pixel in the
// globals, as a pass pixel after pixel would.
void CompositeLayer(const uint8_t* source) {
    BuildOpacityTable();
    const uint8_t* src = source ? source : g_image;
    uint8_t* dst = source ? g_image : g_selectedBuffer;
    if (!src || !dst) return;
    const bool inOrder = Overlap(src, dst);
    const RunKernel kernel = KernelFor(g_blendCode, inOrder);
    if (!kernel || g_canvasWidth <= 0) return;
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    const bool wrap = g_seamless != 0;
    // The last run of the walk ends the last row that takes a source, at its
    // last column.
    const int64_t lastRow = wrap ? h - 1 : std::min(h, h - int64_t(g_offsetY)) - 1;
    const int64_t lastEnd = wrap ? w : std::min(w, w - int64_t(g_offsetX));
    HsvColor last{};
    bool reachedLast = false;  // set by the one band that runs the last run
    const RunParams params{EffectiveOpacity(), nullptr};
    auto run = [&](int64_t y, int64_t sy, int64_t x, int64_t sx, int64_t n) {
        RunParams p = params;
        if (y == lastRow && x + n == lastEnd) p.last = &last, reachedLast = true;
        kernel(src + (sy * w + sx) * 4, dst + (y * w + x) * 4, n, p);
    };
    if (inOrder) ForEachShiftedRun(g_offsetX, g_offsetY, wrap, run);
    else ForEachShiftedRunInBands(g_offsetX, g_offsetY, wrap, run);
    if (reachedLast && (g_blendCode == kBlendValue || g_blendCode == kBlendColor)) last.Publish();
}

// Rows are split into bands within turns of at most the canvas height, so
// that the rows of a band never meet a row of another band: a stamp taller
// than the canvas wraps onto rows it has already drawn, which the next turn
// blends over. Each stamp row is gathered from its source row first, then
// blended in runs of at most the canvas width, in column order.
void BlitScaledLayer(int x, int y, int srcW, int srcH, int dstW, int dstH, const uint8_t* src,
                     uint8_t* dst) {
    if (dstW <= 1 || dstH <= 1) return;
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    const int64_t x0 = WrapInto(int64_t(x) + g_offsetX, w);
    const int64_t y0 = WrapInto(int64_t(y) + g_offsetY, h);
    BuildOpacityTable();
    const bool inOrder = Overlap(src, dst);
    const RunKernel kernel = KernelFor(g_blendCode, inOrder);
    if (!kernel) return;
    const int64_t stepX = (int64_t(srcW) * 65536) / dstW;
    const int64_t stepY = (int64_t(srcH) * 65536) / dstH;
    std::vector<int64_t> columns(static_cast<size_t>(dstW));
    for (int64_t c = 0, fx = 0; c < dstW; ++c, fx += stepX) columns[size_t(c)] = (fx >> 16) * 4;
    HsvColor last{};
    const RunParams params{EffectiveOpacity(), nullptr};
    for (int64_t turn = 0; turn < dstH; turn += h) {
        const int64_t turnRows = std::min<int64_t>(h, dstH - turn);
        auto rows = [&](int32_t begin, int32_t end) {
            std::vector<uint8_t> gathered(static_cast<size_t>(dstW) * 4);
            for (int64_t r = turn + begin; r < turn + end; ++r) {
                const uint8_t* srow = src + ((r * stepY) >> 16) * int64_t(srcW) * 4;
                uint8_t* drow = dst + ((y0 + r) % h) * w * 4;
                if (inOrder) {
                    // The source is read pixel by pixel as the stamp goes.
                    for (int64_t c = 0, dx = x0; c < dstW; ++c, dx = dx + 1 == w ? 0 : dx + 1) {
                        RunParams p = params;
                        if (r == dstH - 1 && c == dstW - 1) p.last = &last;
                        kernel(srow + columns[size_t(c)], drow + dx * 4, 1, p);
                    }
                    continue;
                }
                for (int64_t c = 0; c < dstW; ++c) std::memcpy(&gathered[size_t(c) * 4], srow + columns[size_t(c)], 4);
                for (int64_t c = 0, dx = x0; c < dstW; dx = 0) {
                    const int64_t n = std::min(dstW - c, w - dx);
                    RunParams p = params;
                    if (r == dstH - 1 && c + n == dstW) p.last = &last;
                    kernel(&gathered[size_t(c) * 4], drow + dx * 4, n, p);
                    c += n;
                }
            }
        };
        if (inOrder) rows(0, static_cast<int32_t>(turnRows));
        else ForEachBand(static_cast<int32_t>(turnRows), RowsPerBand(std::min<int64_t>(dstW, w) * 4), rows);
    }
    if (g_blendCode == kBlendValue || g_blendCode == kBlendColor) last.Publish();
}
