/*
 * Owns the engine's pixel planes and their geometry. It sizes a canvas against a memory budget
 * read from the system, builds every plane as a zeroed block before releasing the old set, and
 * publishes the planes and row offsets as globals the rest of the engine reads. A table of each
 * plane's size lets planes be freed and exchanged by pointer alone. Around these sit banded fill
 * and copy, helpers for the square view bitmap (wrapped squares, stepped lines, scaled copies) and
 * pixel reads that wrap, clamp or give black outside the canvas.
 */
#include "imagestore.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host.h"
#include "parallel.h"
#include "zeroedblock.h"

uint8_t* g_image = nullptr;
uint8_t* g_layer = nullptr;
uint8_t* g_scratch = nullptr;
uint8_t* g_cachedImage = nullptr;
// Allocated once and never deleted, so it is never destroyed at exit; AllocImageStore fills it
// with g_bufferCount extra planes.
std::vector<uint8_t*>& g_buffers = *new std::vector<uint8_t*>;
// How many extra planes AllocImageStore makes; a negative count is taken as 0.
int32_t g_bufferCount = 1;
uint8_t* g_layerDibBits = nullptr;

int32_t g_canvasWidth = 0;
int32_t g_canvasHeight = 0;
int32_t g_imageStride = 0;
int32_t g_pixelCount = 0;
int32_t g_imageBytes = 0;
int32_t g_clearBytes = 0;
// Byte offset of each row from the plane's start, y times the stride; set only for rows
// 0..height-1.
int32_t g_rowOffsets[kMaxCanvasSide];

Rgb g_plotColor = {0, 0, 0};

const uint8_t* g_hostPicture = nullptr;
int32_t g_hostPictureWidth = 0;
int32_t g_hostPictureHeight = 0;

namespace {

// A fixed budget from SetMemoryBudget; 0 means the system is measured at each call.
uint64_t g_budget = 0;
std::function<uint64_t()>& AvailableMemoryHook() {
    static std::function<uint64_t()> hook;
    return hook;
}

// Page count times page size from sysconf; 0 when either is unknown.
uint64_t PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

// Only the first 4095 bytes are read; 0 when the file cannot be opened.
uint64_t ReadAvailableMemory() {
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (!file) return 0;
    char text[4096];
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    return MemAvailableOf(std::string_view(text, n));
}

// Planes are zeroed blocks (zeroedblock.h): a 4096 canvas takes hundreds of
// page faults instead of a hundred thousand. The planes a render writes first
// are touched at once, in bands over threads, so that their faults are not
// paid one page after another inside the first render.
// The planes and their sizes; never destroyed, like the planes.
std::unordered_map<void*, size_t>& g_planeBytes = *new std::unordered_map<void*, size_t>;

// Records each plane's size so that FreePlane and ExchangePlanePixels need only the pointer; touch
// faults the pages in at once.
uint8_t* AllocPlane(uint64_t bytes, bool touch) {
    uint8_t* plane = AllocZeroedBlock(bytes);
    if (!plane) return nullptr;
    g_planeBytes[plane] = bytes;
    if (touch) TouchPages(plane, bytes);
    return plane;
}

void FreePlane(uint8_t* plane) {
    if (!plane) return;
    const auto it = g_planeBytes.find(plane);
    if (it == g_planeBytes.end()) return;  // not a plane of the store
    FreeZeroedBlock(plane, it->second);
    g_planeBytes.erase(it);
}

// Frees each pointer that is a recorded plane and nulls them all, so a second call frees nothing.
void FreeAll(uint8_t*& image, uint8_t*& layer, uint8_t*& scratch, uint8_t*& cached,
             std::vector<uint8_t*>& buffers, uint8_t*& dib) {
    FreePlane(image);
    FreePlane(layer);
    FreePlane(scratch);
    FreePlane(cached);
    for (uint8_t* b : buffers) FreePlane(b);
    FreePlane(dib);
    image = layer = scratch = cached = dib = nullptr;
    buffers.clear();
}

}  // namespace

// True only with a host picture and an allocated store of exactly its size; the copies take
// g_imageBytes bytes from the picture.
bool HostPictureFitsCanvas() {
    return g_hostPicture && g_image && g_hostPictureWidth == g_canvasWidth &&
           g_hostPictureHeight == g_canvasHeight;
}

// Covers only the first g_imageBytes bytes of the plane; does nothing before a store exists.
void ResetImageToStart() {
    if (!g_image) return;
    if (HostPictureFitsCanvas()) FastCopy(g_image, g_hostPicture, static_cast<size_t>(g_imageBytes));
    else FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes));
}

// "MemAvailable:    2048 kB" gives 2048 << 10 = 2097152 bytes. Another unit, a missing number,
// trailing text, a value whose shift would overflow or a text without the key gives 0; the last
// line need not end in a newline.
uint64_t MemAvailableOf(std::string_view meminfo) {
    constexpr std::string_view key = "MemAvailable:";
    for (size_t line = 0; line < meminfo.size();) {
        const size_t end = std::min(meminfo.find('\n', line), meminfo.size());
        std::string_view text = meminfo.substr(line, end - line);
        line = end + 1;
        if (!text.starts_with(key)) continue;
        text.remove_prefix(key.size());
        while (text.starts_with(' ')) text.remove_prefix(1);
        uint64_t kib = 0;
        const char* last = text.data() + text.size();
        const auto [unit, ec] = std::from_chars(text.data(), last, kib);
        if (ec != std::errc() || std::string_view(unit, size_t(last - unit)) != " kB" || kib > (UINT64_MAX >> 10))
            return 0;
        return kib << 10;
    }
    return 0;
}

// A hook set by SetAvailableMemoryHook replaces the system reading; an empty function restores it.
uint64_t AvailableMemory() { return AvailableMemoryHook() ? AvailableMemoryHook()() : ReadAvailableMemory(); }

void SetAvailableMemoryHook(std::function<uint64_t()> hook) { AvailableMemoryHook() = std::move(hook); }

// 8 GiB available gives 6 GiB; dividing before multiplying keeps the product from overflowing.
// With no reading at all the budget is 4 GiB.
uint64_t MemoryBudget() {
    if (g_budget != 0) return g_budget;
    // Read at every call: what other programs leave free changes while this
    // one runs. Three quarters of it, so that the system keeps some; where
    // the system reports nothing, three quarters of the physical memory.
    uint64_t base = AvailableMemory();
    if (base == 0) base = PhysicalMemory();
    if (base == 0) return uint64_t(4) << 30;
    return base / 4 * 3;
}

void SetMemoryBudget(uint64_t bytes) { g_budget = bytes; }

// A plane has four more columns and rows than the canvas, four bytes a pixel: 1000 x 1000 gives
// 1004 x 1004 x 4 = 4032064. Zero marks an unusable size, a side outside 1..kMaxCanvasSide or more
// than 2^31 bytes.
uint64_t PlaneBytes(int64_t width, int64_t height) {
    if (width < 1 || height < 1 || width > kMaxCanvasSide || height > kMaxCanvasSide) return 0;
    uint64_t bytes = static_cast<uint64_t>(width + 4) * static_cast<uint64_t>(height + 4) * 4;
    if (bytes > (uint64_t(1) << 31)) return 0;
    return bytes;
}

// Non-positive sides become 1. A size that fits is kept; otherwise a binary search finds the
// largest longer side L with PlaneBytes(L, shorter x L / longer) non-zero, keeping the proportion
// up to truncation. Returns whether either side changed.
bool FitToStoreLimits(int32_t& width, int32_t& height) {
    const int64_t w = std::max<int32_t>(width, 1), h = std::max<int32_t>(height, 1);
    int64_t fitW = w, fitH = h;
    if (PlaneBytes(w, h) == 0) {
        // The longest longer side whose proportional size fits.
        const int64_t longer = std::max(w, h), shorter = std::min(w, h);
        const auto other = [&](int64_t side) { return std::max<int64_t>(1, shorter * side / longer); };
        int64_t lo = 1, hi = std::min<int64_t>(longer, kMaxCanvasSide);
        while (lo < hi) {
            // Rounding the midpoint up keeps lo moving when hi = lo + 1, so the loop ends; lo = 1
            // always fits.
            const int64_t mid = (lo + hi + 1) / 2;
            if (PlaneBytes(mid, other(mid)) != 0) lo = mid;
            else hi = mid - 1;
        }
        fitW = w >= h ? lo : other(lo);
        fitH = w >= h ? other(lo) : lo;
    }
    const bool changed = fitW != width || fitH != height;
    width = static_cast<int32_t>(fitW);
    height = static_cast<int32_t>(fitH);
    return changed;
}

bool AllocImageStore(int32_t width, int32_t height) {
    const uint64_t plane = PlaneBytes(width, height);
    const int32_t buffers = g_bufferCount < 0 ? 0 : g_bufferCount;
    const uint64_t dibBytes = static_cast<uint64_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 4;
    // Counts image, layer, scratch and cached planes, the extra buffers and the bitmap: 1000 x
    // 1000 with one buffer needs 5 x 4032064 + 4000000 = 24160320 bytes.
    bool ok = plane != 0 &&
              (4 + static_cast<uint64_t>(buffers)) * plane + dibBytes <= MemoryBudget();

    // The new store is built completely before the old one is let go, so a
    // failure leaves the old store usable.
    uint8_t* image = nullptr;
    uint8_t* layer = nullptr;
    uint8_t* scratch = nullptr;
    uint8_t* cached = nullptr;
    uint8_t* dib = nullptr;
    std::vector<uint8_t*> list;
    if (ok) {
        // The scratch plane and the bitmap are touched only when an effect
        // or the freehand editor needs them.
        image = AllocPlane(plane, true);
        layer = AllocPlane(plane, true);
        scratch = AllocPlane(plane, false);
        cached = AllocPlane(plane, true);
        dib = AllocPlane(dibBytes, false);
        ok = image && layer && scratch && cached && dib;
        for (int32_t i = 0; ok && i < buffers; ++i) {
            uint8_t* b = AllocPlane(plane, true);
            if (!b) ok = false;
            else list.push_back(b);
        }
    }
    // The current store and globals stay as they were; the user is told, and true means failure,
    // false success.
    if (!ok) {
        FreeAll(image, layer, scratch, cached, list, dib);
        ReportOutOfMemory();
        return true;
    }

    // Only now is the old store released and replaced.
    FreeAll(g_image, g_layer, g_scratch, g_cachedImage, g_buffers, g_layerDibBits);
    g_image = image;
    g_layer = layer;
    g_scratch = scratch;
    g_cachedImage = cached;
    g_buffers = std::move(list);
    g_layerDibBits = dib;

    g_imageStride = width * 4;
    g_pixelCount = width * height;
    g_canvasHeight = height;
    // (width + 2) x (height + 2) pixels, within the plane's (width + 4) x (height + 4).
    g_clearBytes = static_cast<int32_t>(static_cast<int64_t>(width + 2) * (height + 2) * 4);
    g_imageBytes = width * height * 4;
    g_canvasWidth = width;
    // Every plane starts cleared, margins included.
    for (int32_t y = 0; y < height; ++y) g_rowOffsets[y] = y * g_imageStride;
    // Must follow the geometry above, since the check compares against g_canvasWidth and
    // g_canvasHeight.
    if (HostPictureFitsCanvas()) {
        FastCopy(g_image, g_hostPicture, static_cast<size_t>(g_imageBytes));
        FastCopy(g_cachedImage, g_hostPicture, static_cast<size_t>(g_imageBytes));
    }
    return false;
}

void FreeImageStore() {
    FreeAll(g_image, g_layer, g_scratch, g_cachedImage, g_buffers, g_layerDibBits);
}

// Swaps the pointers, then swaps back everything past the first g_imageBytes bytes, so the canvas
// pixels change places while each name keeps its own trailing bytes. False, with nothing changed,
// for null or equal pointers, pointers not made by the store, planes of different sizes or a
// canvas larger than the planes.
bool ExchangePlanePixels(uint8_t*& a, uint8_t*& b) {
    if (!a || !b || a == b) return false;
    const auto ia = g_planeBytes.find(a), ib = g_planeBytes.find(b);
    if (ia == g_planeBytes.end() || ib == g_planeBytes.end() || ia->second != ib->second) return false;
    const size_t bytes = ia->second, pixels = static_cast<size_t>(std::max(g_imageBytes, 0));
    if (pixels > bytes) return false;
    std::swap(a, b);
    std::swap_ranges(a + pixels, a + bytes, b + pixels);
    return true;
}

namespace {

// Blocks of a few MiB and more are filled and copied in pieces over bands
// of threads: a canvas-sized clear then costs what the memory bus allows
// rather than what one core writes.
constexpr size_t kPiece = size_t(1) << 20;

template <class F>
void InPieces(size_t n, F&& piece) {
    // Below 4 MiB one call does the whole block; otherwise 1 MiB pieces go through ForEachBand, so
    // 10 MiB + 1 byte makes 11 pieces, the last of one byte.
    if (n < 4 * kPiece) {
        piece(size_t(0), n);
        return;
    }
    const size_t pieces = (n + kPiece - 1) / kPiece;
    ForEachBand(static_cast<int32_t>(std::min<size_t>(pieces, INT32_MAX)), 1, [&](int32_t begin, int32_t end) {
        const size_t from = size_t(begin) * kPiece, to = std::min(n, size_t(end) * kPiece);
        piece(from, to - from);
    });
}

}  // namespace

void FillBytes(void* dst, uint8_t value, size_t n) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    InPieces(n, [&](size_t at, size_t bytes) { std::memset(d + at, value, bytes); });
}

void FastCopy(void* dst, const void* src, size_t n) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    InPieces(n, [&](size_t at, size_t bytes) { std::memcpy(d + at, s + at, bytes); });
}

// Nearest-neighbour scaling in 16.16 fixed point of a srcW x srcH image to dstW x dstH at (x, y)
// in a bufW x bufH buffer: srcW 100, dstW 200 gives stepX 32768, so each source column appears
// twice. Parts past the right and bottom edges are cut off.
void StretchCopy32(int x, int y, int srcW, int srcH, int dstW, int dstH, int bufW, int bufH,
                   const uint32_t* src, uint32_t* dst) {
    const int64_t stepX = dstW != 0 ? (int64_t(srcW) * 65536) / dstW : 0;
    const int64_t stepY = dstH != 0 ? (int64_t(srcH) * 65536) / dstH : 0;
    int64_t w = dstW, h = dstH;
    if (int64_t(x) + dstW > bufW) w = int64_t(bufW) - x;
    if (int64_t(y) + dstH > bufH) h = int64_t(bufH) - y;
    int64_t fx0 = 0, fy0 = 0;
    int64_t ox = x, oy = y;
    // A negative x starts the source where the clipped columns would have reached: x = -3 with
    // stepX 32768 gives fx0 = 98304, source column 1.
    if (ox < 0) {
        fx0 = -(stepX * ox);
        w += ox;
        ox = 0;
    }
    if (oy < 0) {
        fy0 = -(stepY * oy);
        h += oy;
        oy = 0;
    }
    if (w <= 0 || h <= 0) return;
    int64_t fy = fy0;
    for (int64_t row = 0; row < h; ++row, fy += stepY) {
        const uint32_t* srow = src + (fy >> 16) * int64_t(srcW);
        uint32_t* drow = dst + (oy + row) * int64_t(bufW) + ox;
        int64_t fx = fx0;
        for (int64_t col = 0; col < w; ++col, fx += stepX) drow[col] = srow[fx >> 16];
    }
}

// c0 goes to the low byte; coordinates wrap modulo kViewSide, the double remainder turning -1 into
// kViewSide - 1.
void PlotViewSquare(int x, int y, int c0, int c1, int c2, int size, uint32_t* buffer) {
    const uint32_t value = uint32_t(c0 & 0xff) | uint32_t(c1 & 0xff) << 8 | uint32_t(c2 & 0xff) << 16;
    for (int r = 0; r < size; ++r) {
        const int row = ((y + r) % kViewSide + kViewSide) % kViewSide;
        for (int c = 0; c < size; ++c) {
            const int col = ((x + c) % kViewSide + kViewSide) % kViewSide;
            buffer[row * kViewSide + col] = value;
        }
    }
}

// Plots n = |x1 - x0| + |y1 - y0| squares, stepping in 16.16 fixed point from (x0, y0): (0, 0) to
// (3, 1) gives dx 49152, dy 16384 and squares at x 0, 0, 1, 2 on row 0. Equal endpoints plot
// nothing.
void DrawViewLine(int x0, int y0, int x1, int y1, int8_t size, uint32_t* buffer) {
    const int n = std::abs(x1 - x0) + std::abs(y1 - y0);
    if (n <= 0) return;
    int32_t x = x0 * 65536, y = y0 * 65536;
    const int32_t dx = ((x1 - x0) * 65536) / n;
    const int32_t dy = ((y1 - y0) * 65536) / n;
    for (int i = 0; i < n; ++i) {
        PlotViewSquare(x >> 16, y >> 16, g_plotColor.blue, g_plotColor.green, g_plotColor.red, size, buffer);
        x += dx;
        y += dy;
    }
}

// Any offset wraps onto the canvas by repeated steps; byte 0 lands in the lowest bits.
int32_t GetPixelWrap(int x, int y, const uint8_t* plane) {
    while (x < 0) x += g_canvasWidth;
    while (y < 0) y += g_canvasHeight;
    while (x >= g_canvasWidth) x -= g_canvasWidth;
    while (y >= g_canvasHeight) y -= g_canvasHeight;
    const uint8_t* p = PixelAt(plane, x, y);
    return p[0] | p[1] << 8 | p[2] << 16;
}

// Coordinates outside the canvas read the nearest edge pixel.
int32_t GetPixelClamp(int x, int y, const uint8_t* plane) {
    if (x < 0) x = 0;
    if (x >= g_canvasWidth) x = g_canvasWidth - 1;
    if (y < 0) y = 0;
    if (y >= g_canvasHeight) y = g_canvasHeight - 1;
    const uint8_t* p = PixelAt(plane, x, y);
    return p[0] | p[1] << 8 | p[2] << 16;
}

// A source outside the canvas writes four zero bytes, byte 3 included; the destination is not
// checked.
void CopyPixelOrBlack(int sx, int sy, int dx, int dy, const uint8_t* src, uint8_t* dst) {
    uint8_t* d = PixelAt(dst, dx, dy);
    if (sx >= 0 && sx < g_canvasWidth && sy >= 0 && sy < g_canvasHeight)
        std::memcpy(d, PixelAt(src, sx, sy), 4);
    else
        std::memset(d, 0, 4);
}

// Stores the value's four bytes in the machine's byte order, byte 3 included.
void PutLayerPixel(int x, int y, uint32_t value) { std::memcpy(PixelAt(g_layer, x, y), &value, 4); }
