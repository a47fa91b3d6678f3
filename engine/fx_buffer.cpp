// Buffer effects and Sprites: Clear Image, Move to Buffer, Exchange Buffer,
// Connect Buffer (optionally through a mask buffer), Add to Buffer, and
// Sprites, which stamps scaled copies of a buffer at random places.
//
// A buffer number that names no existing buffer (a pasted or hand-made
// record) makes the kind skip the record: nothing is read or written and the
// random generator is not reseeded.
#include <algorithm>
#include <cstdint>

#include "composite.h"
#include "imagestore.h"
#include "kinds.h"
#include "random.h"

namespace {

// The buffer with this 0-based index, or nullptr when there is none.
uint8_t* BufferAt(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(g_buffers.size())) return nullptr;
    return g_buffers[static_cast<size_t>(index)];
}

// v reduced into 0 .. n - 1 (a true modulo; clamped offsets need one turn).
int64_t WrapInto(int64_t v, int64_t n) {
    v %= n;
    return v < 0 ? v + n : v;
}

void LoadComposite(int32_t transparency, int32_t xOffset, int32_t yOffset, int32_t blendCode) {
    g_opacity = transparency;
    g_offsetX = xOffset;
    g_offsetY = yOffset;
    g_blendCode = blendCode;
}

void RunClearImage(EffectRecord&) { FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes)); }

void RunMoveToBuffer(EffectRecord& r) {
    uint8_t* buffer = BufferAt(r[3]);
    if (buffer) FastCopy(buffer, g_image, static_cast<size_t>(g_imageBytes));
}

void RunExchangeBuffer(EffectRecord& r) {
    uint8_t* buffer = BufferAt(r[3]);
    if (!buffer) return;
    // Exchanged through a small block, which is what a byte-wise exchange does.
    uint8_t block[4096];
    for (size_t at = 0, n = static_cast<size_t>(g_imageBytes); at < n; at += sizeof block) {
        const size_t len = std::min(sizeof block, n - at);
        FastCopy(block, g_image + at, len);
        FastCopy(g_image + at, buffer + at, len);
        FastCopy(buffer + at, block, len);
    }
}

// The buffer blended into the image through the mask's brightness: where the
// mask is black the buffer replaces the image, where it is white the image is
// nearly kept. The blend mode does not take part; byte 3 is left alone.
void ConnectThroughMask(const uint8_t* buffer, const uint8_t* mask, int32_t transparency) {
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    const bool wrap = g_seamless == 1;
    for (int64_t y = 0; y < h; ++y) {
        int64_t sy = y + g_offsetY;
        if (sy < 0 || sy >= h) {
            if (!wrap) continue;
            sy = WrapInto(sy, h);
        }
        for (int64_t x = 0; x < w; ++x) {
            int64_t sx = x + g_offsetX;
            if (sx < 0 || sx >= w) {
                if (!wrap) continue;
                sx = WrapInto(sx, w);
            }
            const uint8_t* m = mask + (y * w + x) * 4;
            const uint8_t* s = buffer + (sy * w + sx) * 4;
            uint8_t* d = g_image + (y * w + x) * 4;
            const int32_t a = (m[0] + m[1] + m[2]) / 3;
            const int32_t alpha = (a * transparency) >> 8;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>(s[c] + (((d[c] - s[c]) * alpha) >> 8));
        }
    }
}

void RunConnectBuffer(EffectRecord& r) {
    LoadComposite(r[3], r[4], r[5], r[6]);
    const uint8_t* buffer = BufferAt(r[7]);
    const int32_t maskNumber = r[8];
    if (!buffer || maskNumber < 0) return;
    if (maskNumber == 0) {
        CompositeLayer(buffer);
        return;
    }
    const uint8_t* mask = BufferAt(int64_t(maskNumber) - 1);
    // A transparency outside 0..255 is limited for the run, as in every composite.
    if (mask) ConnectThroughMask(buffer, mask, EffectiveOpacity());
}

void RunAddToBuffer(EffectRecord& r) {
    LoadComposite(r[3], r[4], r[5], r[6]);
    uint8_t* buffer = BufferAt(r[7]);
    if (!buffer) return;
    g_selectedBuffer = buffer;
    CompositeLayer(nullptr);
}

// The largest sprite edge a panel can store (the largest canvas side - 1).
// A hand-made record's size is limited to 0 .. this for the run (not written
// back): height + edge stays far from overflow, a stamp's cost stays bounded,
// and a negative size draws nothing under both generators (the linear one
// takes its bound as unsigned and would turn it into edges up to 65535).
// The draws are made as for any size, and their count does not change.
constexpr int32_t kMaxSpriteEdge = kMaxCanvasSide - 1;

void RunSprites(EffectRecord& r) {
    LoadComposite(r[6], r[7], r[8], r[10]);
    const uint8_t* sprite = BufferAt(r[11]);
    if (!sprite) return;
    SetRandomSeed(r[3]);
    const int32_t amount = r[4];
    const int32_t size = std::clamp(r[5], 0, kMaxSpriteEdge);
    const bool fixedSize = r[9] != 0;
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    for (int32_t i = 0; i < amount; ++i) {
        const int64_t edge = fixedSize ? size : Random(size);
        const int64_t y = Random(static_cast<int32_t>(h + edge)) - edge / 2;
        const int64_t x = Random(static_cast<int32_t>(w + edge)) - edge / 2;
        // The stamp wraps at every edge of the image, so handing over the
        // corner already reduced into the canvas changes nothing.
        BlitScaledLayer(static_cast<int>(WrapInto(x, w)), static_cast<int>(WrapInto(y, h)), w, h,
                        static_cast<int>(edge), static_cast<int>(edge), sprite, g_image);
    }
}

constexpr WordDesc kClearImageWords[] = {
    {3, "unused", 0, kNoClamp},
};
constexpr WordDesc kBufferIndexWords[] = {
    {3, "bufferIndex", 0, kNoClamp},
};
// Add to Buffer has the first five words of Connect Buffer.
constexpr WordDesc kConnectBufferWords[] = {
    {3, "transparency", 255, kNoClamp},
    {4, "xOffset", 0, kClampOffsetX},
    {5, "yOffset", 0, kClampOffsetY},
    {6, "blendCode", kBlendAdd, kNoClamp},
    {7, "bufferIndex", 0, kNoClamp},
    {8, "maskBuffer", 0, kNoClamp},
};
constexpr WordDesc kSpritesWords[] = {
    {3, "variant", 0, kNoClamp},
    {4, "amount", 32, kNoClamp},
    {5, "spriteSize", 8, kNoClamp},
    {6, "transparency", 255, kNoClamp},
    {7, "xOffset", 0, kClampOffsetX},
    {8, "yOffset", 0, kClampOffsetY},
    {9, "fixedSize", 1, kNoClamp},
    {10, "blendCode", kBlendAdd, kNoClamp},
    {11, "bufferIndex", 0, kNoClamp},
};

constexpr KindDesc kBufferKinds[] = {
    {8, 16, kClearImageWords, RunClearImage},
    {12, 16, kBufferIndexWords, RunMoveToBuffer},
    {34, 16, kBufferIndexWords, RunExchangeBuffer},
    {15, 36, kConnectBufferWords, RunConnectBuffer},
    {33, 32, std::span(kConnectBufferWords, 5), RunAddToBuffer},
    {60, 48, kSpritesWords, RunSprites},
};

}  // namespace

std::span<const KindDesc> BufferKinds() { return kBufferKinds; }
