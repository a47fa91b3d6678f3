// Exact divisions by a constant through a multiplication: the quotients
// of the blurs' sums by their divisors, as a multiply and shift (or a
// multiply by a float reciprocal) that gives floor(s / d) for every sum s
// the blurs can form.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// floor(s / d) for every s below 2^27 by one multiplication: with
// k = 27 + ceil(log2 d) and m = ceil(2^k / d) the rounding error of m stays
// below what could carry the product into the next integer. The blur sums
// stay below 2^27 (at most 1024 taps x 256 x 255). m stays below 2^28 + 1.
struct Divider {
    uint64_t m;
    int k;
    explicit Divider(uint32_t d) {
        int l = 0;
        while ((uint64_t(1) << l) < d) ++l;
        k = 27 + l;
        m = ((uint64_t(1) << k) + d - 1) / d;
    }
    uint8_t operator()(uint32_t s) const { return static_cast<uint8_t>((uint64_t(s) * m) >> k); }

    // The quotient of a sum of at most 255 d as trunc(float(s) x r): found
    // for a divisor below 2^16 by nudging its rounded reciprocal up until it
    // holds. The product is monotone in s, so it gives floor(s / d) for
    // every s in 0 .. 255 d when it does on both sides of every multiple of d.
    float reciprocal = 0;  // 0 until FindReciprocal finds one
    static uint32_t ByReciprocal(uint32_t s, float r) { return static_cast<uint32_t>(static_cast<float>(s) * r); }
    uint32_t ByReciprocal(uint32_t s) const { return ByReciprocal(s, reciprocal); }
    bool FindReciprocal(uint32_t d) {
        if (d < 1 || d >= (1u << 16)) return false;
        float r = static_cast<float>(1.0 / d);
        for (int nudge = 0; nudge < 8; ++nudge, r = std::nextafter(r, 1.0f)) {
            bool exact = true;
            for (uint32_t q = 1; q <= 255 && exact; ++q)
                exact = ByReciprocal(q * d, r) == q && ByReciprocal(q * d - 1, r) == q - 1;
            if (exact) {
                reciprocal = r;
                return true;
            }
        }
        return false;
    }
#if defined(__SSE2__)
    // The same for four 32-bit lanes: the 64-bit products of the even and
    // the odd lanes, shifted, put back together.
    __m128i Div4(__m128i s) const {
        const __m128i mul = _mm_set1_epi32(static_cast<int32_t>(m)), shift = _mm_cvtsi32_si128(k);
        const __m128i even = _mm_srl_epi64(_mm_mul_epu32(s, mul), shift);
        const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(s, 32), mul), shift);
        return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
    }
#endif
};

// floor(s / d) for every s up to 255 d, in 16-bit lanes: (s x m) >> k with
// k of at least 16 (the high half of the 16-bit product, shifted by k - 16).
// Found for a divisor by trying the multipliers from the most exact one down
// and checking every dividend; not every divisor above 128 has one.
struct Divider16 {
    uint16_t m = 0;
    int shift = 0;  // k - 16
    uint32_t operator()(uint32_t s) const { return ((s * m) >> 16) >> shift; }
    bool Find(uint32_t d) {
        if (d < 1 || d > 257) return false;
        for (int k = 31; k >= 16; --k) {
            const uint64_t mul = ((uint64_t(1) << k) + d - 1) / d;
            if (mul > 0xFFFF) continue;
            bool exact = true;
            for (uint32_t v = 0; v <= 255 * d && exact; ++v) exact = ((v * mul) >> k) == v / d;
            if (exact) {
                m = static_cast<uint16_t>(mul);
                shift = k - 16;
                return true;
            }
        }
        return false;
    }
};

