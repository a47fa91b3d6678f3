// The checksum tests pin pictures and byte blocks with: FNV-1a over the
// bytes, in 32 or 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testkit {

inline uint32_t Fnv1a32(const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

inline uint64_t Fnv1a64(const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace testkit
