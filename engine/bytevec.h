// Byte vectors for the pixel loops: vector extensions of 16, 32 or 64
// bytes, written once, and the dispatch that runs a kernel in the widest
// form VectorLevel allows.
//
// A kernel is a struct with
//   template <int N> [[gnu::always_inline]] static R Run(args...);
// over Vec<N> types. Each form is compiled for its instruction set (SSE2,
// AVX2, AVX-512 BW) by inlining Run into a function of that target. The
// lanes are integers and every operation is exact, so every form gives the
// same bytes.
#pragma once

#include <cstdint>
#include <cstring>


// The widest vector form kernels may take: 0 SSE2 (the x86-64 baseline),
// 1 AVX2, 2 AVX-512 (BW), limited to what the processor has. Every kernel's
// wider forms give the same bytes as its SSE2 form; the tests lower the
// limit to compare them. SetVectorLimit(2) (the default) allows the best.
enum VectorForm : int32_t { kSse2 = 0, kAvx2 = 1, kAvx512 = 2 };
int32_t VectorLevel();
void SetVectorLimit(int32_t level);

// The vectors never cross a function boundary (everything is inlined into
// the form's own function), so the ABI notes about passing them do not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

template <int N>
struct Vec {
    typedef uint8_t Bytes __attribute__((vector_size(N)));
    typedef uint16_t Words __attribute__((vector_size(N)));
    typedef int32_t Ints __attribute__((vector_size(N)));
    typedef uint32_t Uints __attribute__((vector_size(N)));
};

template <class V>
[[gnu::always_inline]] inline V LoadVec(const void* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
[[gnu::always_inline]] inline void StoreVec(void* p, V v) {
    std::memcpy(p, &v, sizeof v);
}

// For byte vectors and for single bytes alike.
template <class V>
[[gnu::always_inline]] inline V MinOf(V a, V b) {
    return a < b ? a : b;
}
template <class V>
[[gnu::always_inline]] inline V MaxOf(V a, V b) {
    return a > b ? a : b;
}

// The sixteen 16-bit lanes of a and b, each holding a byte (0..255), as
// bytes: one instruction since SSE2, where a truncation takes three.
[[gnu::always_inline]] inline Vec<16>::Bytes PackByteWords(Vec<16>::Words a, Vec<16>::Words b) {
#if defined(__SSE2__)
    typedef short Shorts __attribute__((vector_size(16)));
    typedef char Chars __attribute__((vector_size(16)));
    const Chars bytes = __builtin_ia32_packuswb128(reinterpret_cast<Shorts>(a), reinterpret_cast<Shorts>(b));
    return reinterpret_cast<Vec<16>::Bytes>(bytes);
#else
    return __builtin_convertvector(
        __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), Vec<16>::Bytes);
#endif
}

// 0xFF in bytes 0..2 of every pixel and 0 in byte 3.
template <int N>
[[gnu::always_inline]] inline typename Vec<N>::Bytes ColourBytes() {
    typename Vec<N>::Bytes m;
    for (int i = 0; i < N; ++i) m[i] = (i & 3) == 3 ? 0 : 0xFF;
    return m;
}

// Bytes 0..2 of every pixel from colour, byte 3 from keep.
template <int N>
[[gnu::always_inline]] inline typename Vec<N>::Bytes KeepByte3(typename Vec<N>::Bytes colour,
                                                               typename Vec<N>::Bytes keep) {
    const typename Vec<N>::Bytes m = ColourBytes<N>();
    return (colour & m) | (keep & ~m);
}

namespace bytevec_detail {
#if defined(__x86_64__)
template <class K, class... A>
__attribute__((target("avx512bw"))) auto Run64(A... a) {
    return K::template Run<64>(a...);
}
template <class K, class... A>
__attribute__((target("avx2"))) auto Run32(A... a) {
    return K::template Run<32>(a...);
}
#endif
template <class K, class... A>
auto Run16(A... a) {
    return K::template Run<16>(a...);
}
}  // namespace bytevec_detail

// K::Run<N>(a...) for the widest N allowed now.
template <class K, class... A>
auto RunWidest(A... a) {
#if defined(__x86_64__)
    const int32_t level = VectorLevel();
    if (level >= kAvx512) return bytevec_detail::Run64<K>(a...);
    if (level >= kAvx2) return bytevec_detail::Run32<K>(a...);
#endif
    return bytevec_detail::Run16<K>(a...);
}
