// Image File and Freehand Layer: records that carry a whole picture of the
// canvas. Both run the same way: the picture goes into the layer (copied, or
// resampled during a batch run) and is composited onto the image.
#include <cmath>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "composite.h"
#include "fixmath.h"
#include "host.h"
#include "imagestore.h"
#include "kinds.h"
#include "picture.h"
#include "render.h"

uint8_t g_canvasResized = 0;
int32_t g_pictureWidth = 0;
int32_t g_pictureHeight = 0;
uint8_t g_batchRunning = 0;

uint64_t PictureBytes(int64_t width, int64_t height) {
    if (PlaneBytes(width, height) == 0) return 0;
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
}

const uint8_t* PicturePixels(const EffectRecord& record, uint64_t bytes) {
    const int64_t offset = 16 + static_cast<int64_t>(record[kPicPixelOffset] & ~3);
    // The picture must fill the record from its start to the record's end:
    // a record made for another canvas is never read as this one's.
    if (offset < kPictureHeadBytes || record.size < offset) return nullptr;
    if (static_cast<uint64_t>(record.size - offset) != bytes) return nullptr;
    return record.bytes() + offset;
}

void ResampleBilinear(int x, int y, int srcW, int srcH, int dstW, int dstH, int bufW, int bufH,
                      const uint8_t* src, uint8_t* dst) {
    const float stepX = dstW != 0 ? static_cast<float>(static_cast<double>(srcW) / dstW) : 0.0f;
    const float stepY = dstH != 0 ? static_cast<float>(static_cast<double>(srcH) / dstH) : 0.0f;
    int64_t x0 = x, y0 = y, w = dstW, h = dstH;
    if (x0 + w >= bufW) w = bufW - x0;
    if (y0 + h >= bufH) h = bufH - y0;
    float startX = 0.0f, startY = 0.0f;
    if (x0 < 0) {
        w += x0;
        startX = static_cast<float>(-x0) * stepX;
        x0 = 0;
    }
    if (y0 < 0) {
        h += y0;
        startY = static_cast<float>(-y0) * stepY;
        y0 = 0;
    }
    if (w <= 0 || h <= 0 || !src || !dst) return;

    const size_t srcRow = static_cast<size_t>(srcW) * 4;
    float sy = startY;
    for (int64_t row = 0; row < h; ++row) {
        uint8_t* out = dst + (static_cast<size_t>(y0 + row) * static_cast<size_t>(bufW) +
                              static_cast<size_t>(x0)) * 4;
        float sx = startX;
        for (int64_t col = 0; col < w; ++col, out += 4, sx = sx + stepX) {
            const int64_t ix = static_cast<int64_t>(std::floor(sx));
            const int64_t iy = static_cast<int64_t>(std::floor(sy));
            if (ix < 0 || iy < 0 || ix >= srcW || iy >= srcH) continue;
            const float fx = sx - static_cast<float>(ix);
            const float fy = sy - static_cast<float>(iy);
            const int64_t ix1 = ix + 1 == srcW ? srcW - 1 : ix + 1;
            const int64_t iy1 = iy + 1 == srcH ? srcH - 1 : iy + 1;
            const uint8_t* r0 = src + static_cast<size_t>(iy) * srcRow;
            const uint8_t* r1 = src + static_cast<size_t>(iy1) * srcRow;
            const uint8_t* p00 = r0 + ix * 4;
            const uint8_t* p10 = r0 + ix1 * 4;
            const uint8_t* p01 = r1 + ix * 4;
            const uint8_t* p11 = r1 + ix1 * 4;
            for (int c = 0; c < 3; ++c) {
                const double left = p00[c] + (p01[c] - p00[c]) * static_cast<double>(fy);
                const double right = p10[c] + (p11[c] - p10[c]) * static_cast<double>(fy);
                out[c] = static_cast<uint8_t>(TruncToInt32(left + (right - left) * static_cast<double>(fx)));
            }
        }
        sy = sy + stepY;
    }
}

EffectRecord* NewResampledPictureRecord(const EffectRecord& head, const uint8_t* src, int srcW,
                                        int srcH) {
    const size_t bytes = kPictureHeadBytes + static_cast<size_t>(g_imageBytes);
    EffectRecord* n = AllocRecord(bytes);  // zero-filled: byte 3 of every pixel is 0
    if (!n) return nullptr;
    FastCopy(n, &head, kPictureHeadBytes);
    n->size = static_cast<int32_t>(bytes);
    (*n)[kPicPixelOffset] = kPicturePixelOffset;
    ResampleBilinear(0, 0, srcW, srcH, g_canvasWidth, g_canvasHeight, g_canvasWidth, g_canvasHeight,
                     src, n->bytes() + kPictureHeadBytes);
    return n;
}

namespace {

// Puts n in the script entry that holds r and frees r.
void SwapEntry(size_t index, EffectRecord* r, EffectRecord* n) {
    g_effectList[index] = n;
    if (g_recordScratch == r) g_recordScratch = n;
    FreeRecord(r);
}

// The script entry holding the record: normally g_renderIndex.
bool FindEntry(const EffectRecord* r, size_t& index) {
    const size_t at = static_cast<size_t>(g_renderIndex);
    if (g_renderIndex >= 0 && at < g_effectList.size() && g_effectList[at] == r) {
        index = at;
        return true;
    }
    for (size_t i = 0; i < g_effectList.size(); ++i) {
        if (g_effectList[i] == r) {
            index = i;
            return true;
        }
    }
    return false;
}

// The render after a Resample: the record still holds a picture of
// g_pictureWidth x g_pictureHeight; it is replaced by one of the canvas.
// Returns the record to run (the old one when it cannot be replaced).
EffectRecord* ReplaceAfterResample(EffectRecord* r) {
    const uint64_t oldBytes = PictureBytes(g_pictureWidth, g_pictureHeight);
    const uint8_t* old = oldBytes ? PicturePixels(*r, oldBytes) : nullptr;
    size_t index = 0;
    if (!old || !FindEntry(r, index)) return r;
    EffectRecord* n = NewResampledPictureRecord(*r, old, g_pictureWidth, g_pictureHeight);
    if (!n) {
        ReportOutOfMemory();
        return r;
    }
    SwapEntry(index, r, n);
    return n;
}

void RunPictureRecord(EffectRecord& record) {
    EffectRecord* r = &record;
    if (g_canvasResized == 1) r = ReplaceAfterResample(r);
    // The offsets were clamped and written back by the executor.
    LoadComposite(RecordAs<ImageFileRecord>(*r).composite);
    if (g_batchRunning == 1) {
        const uint64_t bytes = PictureBytes(g_pictureWidth, g_pictureHeight);
        const uint8_t* picture = bytes ? PicturePixels(*r, bytes) : nullptr;
        if (!picture) return;
        ResampleBilinear(0, 0, g_pictureWidth, g_pictureHeight, g_canvasWidth, g_canvasHeight,
                         g_canvasWidth, g_canvasHeight, picture, g_layer);
    } else {
        const uint8_t* picture = PicturePixels(*r, static_cast<uint64_t>(g_imageBytes));
        if (!picture) return;  // made for another canvas: refused
        FastCopy(g_layer, picture, static_cast<size_t>(g_imageBytes));
    }
    CompositeLayer(g_layer);
}

constexpr WordDesc kImageFileWords[] = {
    VE_WORD(ImageFileRecord, pixelOffset, kPicturePixelOffset),
    VE_COMPOSITE_WORDS(ImageFileRecord, composite, kBlendAdd),
    VE_WORD(ImageFileRecord, resize, 1),
    VE_WORD(ImageFileRecord, packedSize, 0),
};

constexpr WordDesc kFreehandLayerWords[] = {
    VE_WORD(FreehandLayerRecord, pixelOffset, kPicturePixelOffset),
    VE_COMPOSITE_WORDS(FreehandLayerRecord, composite, kBlendAdd),
    VE_WORD(FreehandLayerRecord, foreground, 0xFFFFFF),
    VE_WORD(FreehandLayerRecord, background, 0),
    VE_WORD(FreehandLayerRecord, brushSize, 1),
    VE_WORD(FreehandLayerRecord, brushHardness, 50),
    VE_WORD(FreehandLayerRecord, brushStep, 1),
    VE_WORD(FreehandLayerRecord, packedSize, 0),
};

// The size is the head: the executor only checks that a record holds it,
// the run function checks the picture against the canvas.
constexpr KindDesc kPictureKinds[] = {
    Kind<ImageFileRecord, kImageFileWords>(kImageFileId, RunPictureRecord, true),
    Kind<FreehandLayerRecord, kFreehandLayerWords>(kFreehandLayerId, RunPictureRecord, true),
};

}  // namespace

bool ResizePictureRecords() {
    const uint64_t oldBytes = PictureBytes(g_pictureWidth, g_pictureHeight);
    if (oldBytes != 0) {
        // Every new record is made before any old one goes, so running out
        // of memory leaves the whole script at the old size.
        std::vector<std::pair<size_t, EffectRecord*>> made;
        for (size_t i = 0; i < g_effectList.size(); ++i) {
            const EffectRecord* r = g_effectList[i];
            if (!r || r->size < kPictureHeadBytes || !IsPictureKind(r->effectId)) continue;
            const uint8_t* old = PicturePixels(*r, oldBytes);
            if (!old) continue;
            EffectRecord* n = NewResampledPictureRecord(*r, old, g_pictureWidth, g_pictureHeight);
            if (!n) {
                for (const auto& [index, record] : made) FreeRecord(record);
                ReportOutOfMemory();
                return false;
            }
            made.emplace_back(i, n);
        }
        for (const auto& [index, n] : made) SwapEntry(index, g_effectList[index], n);
    }
    g_pictureWidth = g_canvasWidth;
    g_pictureHeight = g_canvasHeight;
    return true;
}

std::span<const KindDesc> PictureKinds() { return kPictureKinds; }
