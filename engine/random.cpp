#include "random.h"

#include "fixmath.h"

int32_t g_randomGenerator = 1;
uint32_t g_lcgState = 0;
SubtractiveState g_subtractiveState;

namespace {
constexpr int32_t kBig = 1000000000;
constexpr int32_t kSeedConstant = 161803398;
}  // namespace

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
        for (int64_t i = 0; i < draws; ++i) SubtractiveRandom();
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
