#include "random.h"

#include <array>

#include "fixmath.h"

int32_t g_randomGenerator = 1;
uint32_t g_lcgState = 0;
SubtractiveState g_subtractiveState;

namespace {
constexpr int32_t kBig = 1000000000;
constexpr int32_t kSeedConstant = 161803398;

// Skipping many draws at once. Each draw writes x(t) = x(t - 55) - x(t - 24)
// modulo 10^9, a linear recurrence, so the state k draws ahead is the current
// window of 55 values times the polynomial x^k reduced by x^55 = 1 - x^31.
// This gives SetRandomSeed with a huge variant the very state the plain
// loop would reach, in microseconds instead of billions of draws.
using Poly = std::array<int64_t, 55>;

Poly MulMod(const Poly& p, const Poly& q) {
    std::array<int64_t, 109> r{};
    for (int i = 0; i < 55; ++i) {
        if (p[i] == 0) continue;
        for (int j = 0; j < 55; ++j) r[i + j] = (r[i + j] + p[i] * q[j]) % kBig;
    }
    for (int d = 108; d >= 55; --d) {
        const int64_t c = r[d];
        if (c == 0) continue;
        r[d] = 0;
        r[d - 55] = (r[d - 55] + c) % kBig;
        r[d - 24] = ((r[d - 24] - c) % kBig + kBig) % kBig;
    }
    Poly out;
    for (int i = 0; i < 55; ++i) out[i] = r[i];
    return out;
}

// x^k modulo the recurrence's polynomial.
Poly PowerOfX(uint64_t k) {
    Poly result{}, base{};
    result[0] = 1;
    base[1] = 1;
    while (k) {
        if (k & 1) result = MulMod(result, base);
        base = MulMod(base, base);
        k >>= 1;
    }
    return result;
}

// Advances an initialised generator by k draws.
void SkipDraws(SubtractiveState& s, uint64_t k) {
    Poly window;  // z(j), j = 0..54: the value the (j + 1)-th next draw overwrites
    for (int j = 0; j < 55; ++j) window[j] = s.table[(s.a + j) % 55 + 1];
    Poly coeff = PowerOfX(k);
    const int32_t a = static_cast<int32_t>((s.a + (k - 1) % 55) % 55 + 1);
    const int32_t b = static_cast<int32_t>((s.b + (k - 1) % 55) % 55 + 1);
    for (int j = 0; j < 55; ++j) {
        int64_t v = 0;
        for (int i = 0; i < 55; ++i) v = (v + coeff[i] * window[i]) % kBig;
        s.table[(a + j) % 55 + 1] = static_cast<int32_t>(v);
        // Next power: multiply by x and reduce the x^55 term.
        const int64_t top = coeff[54];
        for (int i = 54; i > 0; --i) coeff[i] = coeff[i - 1];
        coeff[0] = top;
        coeff[31] = ((coeff[31] - top) % kBig + kBig) % kBig;
    }
    s.a = a;
    s.b = b;
}

}  // namespace

void SkipSubtractiveDraws(uint64_t count) {
    SubtractiveState& s = g_subtractiveState;
    // Small counts, and the first draw that may re-initialise, go the plain way.
    while (count > 0 && (count < 4096 || s.seed < 0 || !s.initialised || (s.b - s.a + 55) % 55 != 31)) {
        SubtractiveRandom();
        --count;
    }
    if (count > 0) SkipDraws(s, count);
}

double SubtractiveRandom() {
    SubtractiveState& s = g_subtractiveState;
    if (s.seed < 0 || !s.initialised) {
        s.initialised = true;
        // 64-bit so that no int32 seed word overflows (|INT32_MIN|).
        const int64_t absSeed = s.seed < 0 ? -int64_t(s.seed) : int64_t(s.seed);
        int64_t diff = int64_t(kSeedConstant) - absSeed;
        if (diff < 0) diff = -diff;
        int32_t mj = static_cast<int32_t>(diff % kBig);
        s.table[55] = mj;
        int32_t mk = 1;
        for (int i = 1; i <= 54; ++i) {
            const int ii = (21 * i) % 55;
            s.table[ii] = mk;
            mk = mj - mk;
            if (mk < 0) mk += kBig;
            mj = s.table[ii];
        }
        for (int pass = 0; pass < 4; ++pass) {
            for (int i = 1; i <= 55; ++i) {
                s.table[i] -= s.table[1 + (i + 30) % 55];
                if (s.table[i] < 0) s.table[i] += kBig;
            }
        }
        s.a = 0;
        s.b = 31;
        s.seed = 1;
    }
    if (++s.a == 56) s.a = 1;
    if (++s.b == 56) s.b = 1;
    int32_t mj = s.table[s.a] - s.table[s.b];
    if (mj < 0) mj += kBig;
    s.table[s.a] = mj;
    return mj * 1e-9;
}

void SetRandomSeed(int32_t n) {
    if (g_randomGenerator == 1) {
        // -INT32_MIN does not exist in 32 bits; keeping INT32_MIN marks the
        // word negative and the initialisation reads its magnitude in 64 bits.
        g_subtractiveState.seed = n == INT32_MIN ? INT32_MIN : -n;
        const int64_t draws = int64_t(n) + 77;
        if (draws > 0) SkipSubtractiveDraws(static_cast<uint64_t>(draws));
    } else {
        g_lcgState = static_cast<uint32_t>(n);
    }
}

int32_t Random(int32_t n) {
    if (g_randomGenerator == 1) {
        return TruncToInt32(SubtractiveRandom() * n);
    }
    uint32_t x = 0xA205B44Du - g_lcgState * 0x44BF19D3u;
    x = x % 0xFFFFFFFBu;
    g_lcgState = x;
    // The bound is taken as unsigned, as the generator always did; 0 would
    // divide by zero and yields 0.
    if (n == 0) return 0;
    return static_cast<int32_t>((x >> 16) % static_cast<uint32_t>(n));
}

void ResetRandomGenerators() {
    g_lcgState = 0;
    g_subtractiveState = SubtractiveState{};
}
