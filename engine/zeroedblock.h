// Zero-filled memory blocks for pictures and planes.
//
// A block of 2 MiB and more comes straight from the kernel as zero pages,
// aligned to 2 MiB and advised to be backed by huge pages: its first touch
// then costs one page fault per 2 MiB instead of one per 4 KiB, which is
// most of what a fresh picture costs (far more on a virtual machine than the
// writing itself). Smaller blocks come from calloc. Either way a block
// starts all zero, so nothing needs to clear it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// A zero-filled block of `bytes` bytes (at least one), or nullptr when
// memory runs out.
uint8_t* AllocZeroedBlock(size_t bytes);
// Frees a block of AllocZeroedBlock; `bytes` is the size it was asked for.
void FreeZeroedBlock(uint8_t* block, size_t bytes);
// Touches one byte of every page of the block, in bands over threads, so
// that its page faults are taken side by side rather than one after another
// inside the pass that first writes it.
void TouchPages(uint8_t* block, size_t bytes);

struct ZeroedBlockDeleter {
    size_t bytes = 0;
    void operator()(uint8_t* block) const { FreeZeroedBlock(block, bytes); }
};
using ZeroedBlock = std::unique_ptr<uint8_t[], ZeroedBlockDeleter>;

// A zero-filled block as a unique pointer (empty when memory runs out).
inline ZeroedBlock MakeZeroedBlock(size_t bytes) {
    return ZeroedBlock(AllocZeroedBlock(bytes), ZeroedBlockDeleter{bytes});
}

// The allocator of byte vectors over zeroed blocks. Elements that resize()
// adds are not cleared again (the block already is): a vector that grows
// into fresh storage reads zero there, which is how pictures are made.
// Storage a vector shrank from keeps its old bytes when it grows back.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        uint8_t* block = AllocZeroedBlock(n * sizeof(T));
        if (!block) throw std::bad_alloc();
        return reinterpret_cast<T*>(block);
    }
    void deallocate(T* p, size_t n) noexcept { FreeZeroedBlock(reinterpret_cast<uint8_t*>(p), n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;  // default: the zero the block holds
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept { return true; }
};

using ZeroedBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;
