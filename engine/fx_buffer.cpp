// Buffer effects and Sprites: Clear Image, Move to Buffer, Exchange Buffer,
// Connect Buffer (optionally through a mask buffer), Add to Buffer, and
// Sprites, which stamps scaled copies of a buffer at random places.
//
// A buffer number that names no existing buffer (a pasted or hand-made
// record) makes the kind skip the record: nothing is read or written and the
// random generator is not reseeded.
#include <algorithm>
#include <cstdint>

#include "canvaswalk.h"
#include "catalogue.h"
#include "composite.h"
#include "fx_buffer.h"
#include "imagestore.h"
#include "kinds.h"
#include "random.h"

namespace {

void RunClearImage(EffectRecord&) { FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes)); }

void RunMoveToBuffer(EffectRecord& record) {
    uint8_t* buffer = BufferAt(RecordAs<BufferIndexRecord>(record).bufferIndex);
    if (buffer) FastCopy(buffer, g_image, static_cast<size_t>(g_imageBytes));
}

void RunExchangeBuffer(EffectRecord& record) {
    uint8_t* buffer = BufferAt(RecordAs<BufferIndexRecord>(record).bufferIndex);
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
// Each pixel reads only the buffers and itself, so rows go in bands.
void ConnectThroughMask(const uint8_t* buffer, const uint8_t* mask, int32_t transparency) {
    const int64_t w = g_canvasWidth;
    ForEachShiftedRunInBands(g_offsetX, g_offsetY, g_seamless == 1,
                             [&](int64_t y, int64_t sy, int64_t x, int64_t sx, int64_t n) {
                                 const uint8_t* m = mask + (y * w + x) * 4;
                                 const uint8_t* s = buffer + (sy * w + sx) * 4;
                                 uint8_t* d = g_image + (y * w + x) * 4;
                                 for (int64_t i = 0; i < n; ++i, m += 4, s += 4, d += 4) {
                                     const int32_t a = (m[0] + m[1] + m[2]) / 3;
                                     const int32_t alpha = (a * transparency) >> 8;
                                     for (int c = 0; c < 3; ++c)
                                         d[c] = static_cast<uint8_t>(s[c] + (((d[c] - s[c]) * alpha) >> 8));
                                 }
                             });
}

void RunConnectBuffer(EffectRecord& record) {
    const ConnectBufferRecord& r = RecordAs<ConnectBufferRecord>(record);
    LoadComposite(r.composite);
    const uint8_t* buffer = BufferAt(r.bufferIndex);
    const int32_t maskNumber = r.maskBuffer;
    if (!buffer || maskNumber < 0) return;
    if (maskNumber == 0) {
        CompositeLayer(buffer);
        return;
    }
    const uint8_t* mask = BufferAt(int64_t(maskNumber) - 1);
    // A transparency outside 0..255 is limited for the run, as in every composite.
    if (mask) ConnectThroughMask(buffer, mask, EffectiveOpacity());
}

// The older layout has no mask word, so it is never read.
void RunConnectBufferWithoutMask(EffectRecord& record) {
    const BufferCompositeRecord& r = RecordAs<BufferCompositeRecord>(record);
    LoadComposite(r.composite);
    if (const uint8_t* buffer = BufferAt(r.bufferIndex)) CompositeLayer(buffer);
}

void RunAddToBuffer(EffectRecord& record) {
    const BufferCompositeRecord& r = RecordAs<BufferCompositeRecord>(record);
    LoadComposite(r.composite);
    uint8_t* buffer = BufferAt(r.bufferIndex);
    if (!buffer) return;
    g_selectedBuffer = buffer;
    CompositeLayer(nullptr);
}

void RunSprites(EffectRecord& record) {
    const SpritesRecord& r = RecordAs<SpritesRecord>(record);
    LoadComposite({r.transparency, r.xOffset, r.yOffset, r.blendCode});
    const uint8_t* sprite = BufferAt(r.bufferIndex);
    if (!sprite) return;
    SetRandomSeed(r.variant);
    const int32_t amount = r.amount;
    const int32_t size = r.spriteSize;
    const bool fixedSize = r.fixedSize != 0;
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
    VE_WORD(NoParameterRecord, unused, 0),
};
constexpr WordDesc kBufferIndexWords[] = {
    VE_WORD(BufferIndexRecord, bufferIndex, 0),
};
constexpr WordDesc kConnectBufferWords[] = {
    VE_COMPOSITE_WORDS(ConnectBufferRecord, composite, kBlendAdd),
    VE_WORD(ConnectBufferRecord, bufferIndex, 0),
    VE_WORD(ConnectBufferRecord, maskBuffer, 0),
};
// Add to Buffer, and Connect Buffer without its mask.
constexpr WordDesc kBufferCompositeWords[] = {
    VE_COMPOSITE_WORDS(BufferCompositeRecord, composite, kBlendAdd),
    VE_WORD(BufferCompositeRecord, bufferIndex, 0),
};
constexpr WordDesc kSpritesWords[] = {
    VE_WORD(SpritesRecord, variant, 0),
    RunAtMost(VE_WORD(SpritesRecord, amount, 32), kMostItems),
    // At least 0 for the run as well: a negative size draws nothing under
    // both generators (the linear one takes its bound as unsigned and would
    // turn it into edges up to 65535); the draws are made as for any size.
    RunWithin(VE_WORD(SpritesRecord, spriteSize, 8), Fixed(0), kMostSpriteSize),
    VE_WORD(SpritesRecord, transparency, 255),
    VE_WORD(SpritesRecord, xOffset, 0, kClampOffsetX),
    VE_WORD(SpritesRecord, yOffset, 0, kClampOffsetY),
    VE_WORD(SpritesRecord, fixedSize, 1),
    VE_WORD(SpritesRecord, blendCode, kBlendAdd),
    VE_WORD(SpritesRecord, bufferIndex, 0),
};

constexpr KindDesc kBufferKinds[] = {
    Kind<NoParameterRecord, kClearImageWords>(kClearImageId, RunClearImage),
    Kind<BufferIndexRecord, kBufferIndexWords>(kMoveToBufferId, RunMoveToBuffer),
    Kind<BufferIndexRecord, kBufferIndexWords>(kExchangeBufferId, RunExchangeBuffer),
    Kind<ConnectBufferRecord, kConnectBufferWords>(kConnectBufferId, RunConnectBuffer),
    Kind<BufferCompositeRecord, kBufferCompositeWords>(kAddToBufferId, RunAddToBuffer),
    Kind<SpritesRecord, kSpritesWords>(kSpritesId, RunSprites),
};

constexpr KindDesc kConnectBufferWithoutMask =
    Kind<BufferCompositeRecord, kBufferCompositeWords>(kConnectBufferId, RunConnectBufferWithoutMask);

}  // namespace

std::span<const KindDesc> BufferKinds() { return kBufferKinds; }

const KindDesc& ConnectBufferWithoutMaskKind() { return kConnectBufferWithoutMask; }
