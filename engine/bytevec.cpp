/*
 * Picks the widest vector form kernels may take: the processor's level, probed once, lowered to a
 * limit that SetVectorLimit clamps into kSse2..kAvx512.
 */
#include "bytevec.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int32_t> g_vectorLimit{kAvx512};

int32_t ProcessorVectorLevel() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512bw")) return kAvx512;
    if (__builtin_cpu_supports("avx2")) return kAvx2;
#endif
    // Without AVX2, or off x86-64, SSE2 is reported.
    return kSse2;
}

}  // namespace

int32_t VectorLevel() {
    static const int32_t present = ProcessorVectorLevel();
    return std::min(present, g_vectorLimit.load(std::memory_order_relaxed));
}

void SetVectorLimit(int32_t level) { g_vectorLimit.store(std::clamp<int32_t>(level, kSse2, kAvx512)); }
