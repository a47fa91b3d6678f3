#include "zeroedblock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "parallel.h"

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VE_CLANG_ASAN 1
#endif
#endif

size_t PageSize() {
    static const size_t size = [] {
        const long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<size_t>(s) : size_t(4096);
    }();
    return size;
}

// Whether a block of this size is mapped (and so freed by munmap).
bool Mapped(size_t bytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(VE_CLANG_ASAN)
    // The sanitizer watches heap blocks, not mappings.
    (void)bytes;
    return false;
#else
    return bytes >= kHugePage;
#endif
}

size_t MappedLength(size_t bytes) {
    const size_t page = PageSize();
    return (bytes + page - 1) / page * page;
}

}  // namespace

uint8_t* AllocZeroedBlock(size_t bytes) {
    if (!Mapped(bytes)) return static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
    const size_t length = MappedLength(bytes);
    if (length > SIZE_MAX - kHugePage) return nullptr;
    // A huge page's worth more than needed, so that the block can start on
    // a huge-page boundary; the ends outside it are given back at once.
    const size_t mapped = length + kHugePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const size_t tail = start + mapped - (aligned + length);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
    uint8_t* block = reinterpret_cast<uint8_t*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, length, MADV_HUGEPAGE);  // advice: without it the block works the same
#endif
    return block;
}

void FreeZeroedBlock(uint8_t* block, size_t bytes) {
    if (!block) return;
    if (Mapped(bytes)) munmap(block, MappedLength(bytes));
    else std::free(block);
}

void TouchPages(uint8_t* block, size_t bytes) {
    if (!block || bytes == 0) return;
    const size_t page = PageSize();
    const int64_t pages = static_cast<int64_t>((bytes + page - 1) / page);
    if (pages > INT32_MAX) return;  // no block of the program is that large
    ForEachBand(static_cast<int32_t>(pages), 256, [&](int32_t begin, int32_t end) {
        for (int64_t p = begin; p < end; ++p) block[size_t(p) * page] = 0;
    });
}
