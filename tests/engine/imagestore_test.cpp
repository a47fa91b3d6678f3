#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine_test_util.h"
#include "zeroedblock.h"

TEST(ImageStore, SizesOfASmallStore) {
    ScopedHost h;
    MakeStore(1, 1, 2);
    EXPECT_EQ(PlaneBytes(1, 1), 100u);  // 25 pixels with the margin
    EXPECT_EQ(g_canvasWidth, 1);
    EXPECT_EQ(g_canvasHeight, 1);
    EXPECT_EQ(g_imageStride, 4);
    EXPECT_EQ(g_pixelCount, 1);
    EXPECT_EQ(g_imageBytes, 4);
    EXPECT_EQ(g_clearBytes, 36);
    EXPECT_EQ(g_buffers.size(), 2u);
    // The whole plane, margin included, is addressable and black.
    for (uint8_t* p : {g_image, g_layer, g_scratch, g_cachedImage, g_buffers[0], g_buffers[1]})
        for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
    EXPECT_TRUE(h.host.boxes.empty());
}

TEST(ImageStore, OddSizesAndRowOffsets) {
    ScopedHost h;
    for (auto [w, hgt] : {std::pair{1, 9}, {15, 17}, {9, 1}, {257, 3}}) {
        MakeStore(w, hgt, 1);
        ASSERT_EQ(g_canvasWidth, w);
        for (int y = 0; y < hgt; ++y) ASSERT_EQ(g_rowOffsets[y], y * w * 4);
        // Touch the last byte of every plane's margin (the sanitizers watch).
        const size_t bytes = PlaneBytes(w, hgt);
        for (uint8_t* p : {g_image, g_layer, g_scratch, g_cachedImage, g_buffers[0]}) p[bytes - 1] = 7;
        FillBytes(g_layerDibBits, 1, static_cast<size_t>(g_imageBytes));
    }
}

TEST(ImageStore, RefusedSizesKeepTheOldStore) {
    ScopedHost h;
    MakeStore(16, 8, 2);
    g_image[0] = 42;
    uint8_t* const oldImage = g_image;
    const struct {
        int w, h;
    } refused[] = {{0, 10}, {10, 0}, {-5, 10}, {32769, 1}, {1, 32769}, {32768, 32768}, {23170, 23170}};
    for (auto c : refused) {
        h.host.boxes.clear();
        EXPECT_TRUE(AllocImageStore(c.w, c.h)) << c.w << "x" << c.h;
        ASSERT_EQ(h.host.boxes.size(), 1u);
        EXPECT_EQ(h.host.boxes[0].text, "Not enough memory.");
        EXPECT_EQ(h.host.boxes[0].caption, "Error");
        EXPECT_EQ(h.host.boxes[0].icon, HostIcon::Exclamation);
        EXPECT_EQ(g_image, oldImage);
        EXPECT_EQ(g_image[0], 42);
        EXPECT_EQ(g_canvasWidth, 16);
        EXPECT_EQ(g_canvasHeight, 8);
        EXPECT_EQ(g_buffers.size(), 2u);
    }
    // The largest planes allowed: a side of 32768 with a short other side.
    EXPECT_NE(PlaneBytes(32768, 1000), 0u);
    EXPECT_EQ(PlaneBytes(32768, 16380), 0u);
}

// Sizes the dialogs accept but no store holds are brought inside the limits
// with their aspect; sizes that fit stay as they are.
TEST(ImageStore, FitToStoreLimitsKeepsTheAspect) {
    const struct {
        int32_t w, h, fitW, fitH;
        bool changed;
    } cases[] = {
        {256, 256, 256, 256, false},
        {32768, 1000, 32768, 1000, false},
        {30000, 30000, 23166, 23166, true},  // 3.6 GB a plane
        {30000, 15000, 30000, 15000, false},  // 1.8 GB a plane fits
        {40000, 10, 32768, 8, true},         // a side above the limit
        {10, 40000, 8, 32768, true},
        {100000, 100000, 23166, 23166, true},
        {0, -5, 1, 1, true},
    };
    for (const auto& c : cases) {
        int32_t w = c.w, h = c.h;
        EXPECT_EQ(FitToStoreLimits(w, h), c.changed) << c.w << "x" << c.h;
        EXPECT_EQ(w, c.fitW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.fitH) << c.w << "x" << c.h;
        EXPECT_NE(PlaneBytes(w, h), 0u);
        // The largest that fits: one pixel more on the longer side does not.
        if (c.changed && std::max(w, h) < kMaxCanvasSide && std::max(c.w, c.h) > 1) {
            EXPECT_EQ(PlaneBytes(int64_t(w) + (w >= h), int64_t(h) + (h > w)), 0u) << c.w << "x" << c.h;
        }
    }
}

TEST(ImageStore, MemoryBudgetDecidesOutOfMemory) {
    ScopedHost h;
    MakeStore(8, 8, 1);
    SetMemoryBudget(PlaneBytes(64, 64) * 5);  // four planes and one buffer (the view copy is smaller)
    g_bufferCount = 1;
    EXPECT_TRUE(AllocImageStore(64, 64));  // the canvas-sized bitmap does not fit any more
    EXPECT_EQ(g_canvasWidth, 8);
    g_bufferCount = 1000000;  // a hostile buffer count is refused, not attempted
    EXPECT_TRUE(AllocImageStore(8, 8));
    EXPECT_EQ(g_buffers.size(), 1u);
    SetMemoryBudget(0);
    g_bufferCount = 1;
    EXPECT_FALSE(AllocImageStore(64, 64));
    EXPECT_EQ(h.host.boxes.size(), 2u);
}

// Without a fixed budget, a store must fit in three quarters of the memory
// the system reports as available at that moment, not of the physical
// memory: a machine whose memory other programs hold refuses at once.
TEST(ImageStore, TheDefaultBudgetFollowsTheAvailableMemory) {
    ScopedHost h;
    MakeStore(8, 8, 1);
    g_bufferCount = 1;
    const uint64_t store = PlaneBytes(64, 64) * 5 + 64 * 64 * 4;  // five planes and the view copy
    uint64_t available = store / 3 * 4 + 4;  // three quarters of it just hold the store
    int readings = 0;
    SetAvailableMemoryHook([&] {
        ++readings;
        return available;
    });
    EXPECT_EQ(MemoryBudget(), available / 4 * 3);
    EXPECT_FALSE(AllocImageStore(64, 64));
    EXPECT_TRUE(AllocImageStore(65, 64));
    EXPECT_EQ(g_canvasWidth, 64);
    // Read again at every decision.
    available *= 2;
    EXPECT_FALSE(AllocImageStore(65, 64));
    EXPECT_GE(readings, 4);
    // Nothing reported: three quarters of the physical memory, as before.
    available = 0;
    EXPECT_GE(MemoryBudget(), uint64_t(64) << 20);
    // A fixed budget wins over the reading.
    available = 1;
    SetMemoryBudget(store);
    EXPECT_EQ(MemoryBudget(), store);
    SetMemoryBudget(0);
    SetAvailableMemoryHook({});
    EXPECT_EQ(h.host.boxes.size(), 1u);
    // This machine reports some.
    EXPECT_GT(AvailableMemory(), 0u);
}

TEST(ImageStore, MemAvailableIsReadFromTheMeminfoText) {
    const struct {
        const char* text;
        uint64_t bytes;
    } cases[] = {
        {"MemTotal:       24682084 kB\nMemFree:        12501016 kB\nMemAvailable:   21013948 kB\nBuffers: 1 kB\n",
         21013948ull << 10},
        {"MemAvailable: 0 kB\n", 0},
        {"MemAvailable:       7 kB", 7 << 10},      // the last line without its line end
        {"MemTotal: 100 kB\nBuffers: 5 kB\n", 0},  // older kernels have no such line
        {"MemAvailable: 12 MB\n", 0},
        {"MemAvailable: -5 kB\n", 0},
        {"MemAvailable: kB\n", 0},
        {"MemAvailable: 99999999999999999999 kB\n", 0},
        {"MemAvailable: 18014398509481984 kB\n", 0},  // beyond 64 bits in bytes
        {"XMemAvailable: 5 kB\n", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MemAvailableOf(c.text), c.bytes) << c.text;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VE_TEST_CLANG_ASAN 1
#endif
#endif

// Blocks below and above the huge-page size start zero, whole and writable;
// the large ones start on a 2 MiB boundary (where the sanitizer's heap does
// not decide), so that huge pages can back them. A vector over them reads
// zero where it grows into fresh storage.
TEST(ZeroedBlocks, StartZeroWholeAndAligned) {
    const size_t mib = size_t(1) << 20;
    for (size_t bytes : {size_t(0), size_t(1), size_t(4097), 2 * mib - 1, 2 * mib, 5 * mib + 3}) {
        SCOPED_TRACE(bytes);
        const ZeroedBlock block = MakeZeroedBlock(bytes);
        ASSERT_TRUE(block);
        EXPECT_TRUE(std::all_of(block.get(), block.get() + bytes, [](uint8_t b) { return b == 0; }));
        TouchPages(block.get(), bytes);
        EXPECT_TRUE(std::all_of(block.get(), block.get() + bytes, [](uint8_t b) { return b == 0; }));
        if (bytes > 0) {
            block[0] = 1;
            block[bytes - 1] = 2;
        }
#if !defined(__SANITIZE_ADDRESS__) && !defined(VE_TEST_CLANG_ASAN)
        if (bytes >= 2 * mib) { EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % (2 * mib), 0u); }
#endif
    }
    ZeroedBytes bytes;
    bytes.resize(3 * mib + 5);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
    bytes.assign(7, 9);
    EXPECT_EQ(bytes, ZeroedBytes(7, 9));
}

TEST(PixelRoutines, FillAndCopy) {
    uint8_t buf[16] = {};
    FillBytes(buf, 0x5f, 11);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(buf[i], 0x5f);
    EXPECT_EQ(buf[11], 0);
    uint8_t src[70], dst[70] = {};
    for (int i = 0; i < 70; ++i) src[i] = static_cast<uint8_t>(i * 3);
    FastCopy(dst, src, 67);
    EXPECT_EQ(std::memcmp(dst, src, 67), 0);
    EXPECT_EQ(dst[67], 0);
    // Blocks large enough to be split over threads, ends included.
    const size_t n = (size_t(9) << 20) + 5;
    std::vector<uint8_t> big(n + 1, 7), copy(n + 1, 0);
    for (int32_t threads : kThreadCounts) {
        ScopedThreads scope(threads);
        FillBytes(big.data(), static_cast<uint8_t>(threads + 1), n);
        EXPECT_EQ(std::count(big.begin(), big.end() - 1, uint8_t(threads + 1)), std::ptrdiff_t(n));
        EXPECT_EQ(big[n], 7);
        for (size_t i = 0; i < n; i += 4099) big[i] = static_cast<uint8_t>(i >> 12);
        FastCopy(copy.data(), big.data(), n);
        EXPECT_TRUE(std::equal(big.begin(), big.end() - 1, copy.begin()));
        EXPECT_EQ(copy[n], 0);
    }
}

TEST(PixelRoutines, StretchCopy) {
    std::vector<uint32_t> src(4 * 3);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint32_t>(i + 1);
    std::vector<uint32_t> dst(20 * 10, 0);
    // Zero-sized rectangles draw nothing.
    StretchCopy32(0, 0, 4, 3, 0, 5, 20, 10, src.data(), dst.data());
    StretchCopy32(0, 0, 4, 3, 5, 0, 20, 10, src.data(), dst.data());
    for (uint32_t v : dst) ASSERT_EQ(v, 0u);
    // Double size: each source pixel covers 2 x 2.
    StretchCopy32(1, 1, 4, 3, 8, 6, 20, 10, src.data(), dst.data());
    EXPECT_EQ(dst[0], 0u);
    EXPECT_EQ(dst[1 * 20 + 1], 1u);
    EXPECT_EQ(dst[1 * 20 + 2], 1u);
    EXPECT_EQ(dst[1 * 20 + 3], 2u);
    EXPECT_EQ(dst[3 * 20 + 1], 5u);
    EXPECT_EQ(dst[6 * 20 + 8], 12u);
    EXPECT_EQ(dst[7 * 20 + 9], 0u);
    // Clipping on the right and bottom.
    std::fill(dst.begin(), dst.end(), 0);
    StretchCopy32(18, 8, 4, 3, 4, 3, 20, 10, src.data(), dst.data());
    EXPECT_EQ(dst[8 * 20 + 18], 1u);
    EXPECT_EQ(dst[9 * 20 + 19], 6u);
    // x = -10: ten destination columns are skipped and the source starts ten steps in.
    std::vector<uint32_t> wide(40);
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint32_t>(i);
    std::vector<uint32_t> line(40, 99);
    StretchCopy32(-10, 0, 40, 1, 40, 1, 40, 1, wide.data(), line.data());
    for (int i = 0; i < 30; ++i) EXPECT_EQ(line[i], static_cast<uint32_t>(i + 10));
    for (int i = 30; i < 40; ++i) EXPECT_EQ(line[i], 99u);
}

TEST(PixelRoutines, ViewLineAndSquares) {
    std::vector<uint32_t> view(kViewSide * kViewSide, 0x5f5f5f5fu);
    g_plotColor.red = 1;
    g_plotColor.green = 2;
    g_plotColor.blue = 3;
    DrawViewLine(0, 0, 257, 0, 1, view.data());
    for (int x = 0; x < 257; ++x) ASSERT_EQ(view[x], 0x010203u) << x;
    EXPECT_EQ(view[257], 0x5f5f5f5fu);
    EXPECT_EQ(view[kViewSide], 0x5f5f5f5fu);
    // Squares past 257 wrap.
    PlotViewSquare(257, 257, 9, 8, 7, 2, view.data());
    EXPECT_EQ(view[257 * kViewSide + 257], 0x070809u);
    EXPECT_EQ(view[0], 0x070809u);
    EXPECT_EQ(view[257 * kViewSide + 0], 0x070809u);
    // A line of no length draws nothing.
    std::vector<uint32_t> empty(kViewSide * kViewSide, 0);
    DrawViewLine(5, 5, 5, 5, 3, empty.data());
    for (uint32_t v : empty) ASSERT_EQ(v, 0u);
}

TEST(PixelRoutines, Addressing) {
    MakeStore(5, 4, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = PixelAt(g_image, x, y);
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 0x80;
            p[3] = 0xEE;
        }
    EXPECT_EQ(GetPixelWrap(-1, 4, g_image), 0x800004);   // (width - 1, 0)
    EXPECT_EQ(GetPixelWrap(11, -9, g_image), 0x800301);  // (1, 3)
    EXPECT_EQ(GetPixelClamp(-7, 99, g_image), 0x800300);
    EXPECT_EQ(GetPixelClamp(99, -1, g_image), 0x800004);
    CopyPixelOrBlack(2, 1, 0, 0, g_image, g_layer);
    EXPECT_EQ(std::memcmp(PixelAt(g_layer, 0, 0), PixelAt(g_image, 2, 1), 4), 0);
    PutLayerPixel(1, 0, 0xFFFFFFFFu);
    CopyPixelOrBlack(5, 0, 1, 0, g_image, g_layer);
    const uint8_t zero[4] = {};
    EXPECT_EQ(std::memcmp(PixelAt(g_layer, 1, 0), zero, 4), 0);
    PutLayerPixel(4, 3, 0x11223344u);
    EXPECT_EQ(PixelAt(g_layer, 4, 3)[0], 0x44);
    EXPECT_EQ(PixelAt(g_layer, 4, 3)[3], 0x11);
}
