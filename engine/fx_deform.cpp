// The deformations' descriptors and the pixel-moving kinds. The resampling
// kinds (fx_resample.h) copy the image into the layer and resample it
// bilinearly; the others copy it (Carpet only the quadrant it mirrors) and
// move whole pixels or colour bytes from that copy, Scratch draws lines. No
// kind composites.
//
// Passes that are one pure function per destination pixel run over bands of
// rows (Voxel over bands of columns); the random draws and Glass's in-place
// smoothing stay serial.
#include "fx_deform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "brush.h"
#include "canvaswalk.h"
#include "catalogue.h"
#include "composite.h"
#include "executor.h"
#include "fixmath.h"
#include "fx_resample.h"
#include "generators.h"
#include "imagestore.h"
#include "kinds.h"
#include "parallel.h"
#include "random.h"
#include "samplers.h"

namespace {

using resample_detail::F;
using resample_detail::ScaleToCanvas;

// ---------------------------------------------------------------- Divider

void RunDivider(EffectRecord& record) {
    // Each destination pixel (x, y) takes the layer pixel at column x * (width + 1) and row y *
    // (height + 1), each wrapped back onto the canvas by WrapInto. A stored width or height of 0
    // gives a step of 1. The layer is a full copy of the image taken first, so bands that write
    // g_image never read a pixel another band has already rewritten.
    const DividerRecord& r = RecordAs<DividerRecord>(record);
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    CopyImageToLayer();
    // The steps are held in int64_t so that x * sx and y * sy cannot overflow on a wide canvas.
    const int64_t sx = int64_t(r.width) + 1, sy = int64_t(r.height) + 1;
    std::vector<int64_t> column(static_cast<size_t>(w));
    // The source byte offset of every column is worked out once, before the bands start, so the
    // inner loop only indexes and copies; all bands share the table and only read it.
    for (int64_t x = 0; x < w; ++x) column[static_cast<size_t>(x)] = WrapInto(x * sx, w) * 4;
    ForEachBand(g_canvasHeight, RowsPerBand(g_imageStride), [&](int32_t y0, int32_t y1) {
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* src = g_layer + g_rowOffsets[WrapInto(y * sy, h)];
            uint8_t* dst = g_image + g_rowOffsets[y];
            for (int64_t x = 0; x < w; ++x) std::memcpy(dst + x * 4, src + column[static_cast<size_t>(x)], 4);
        }
    });
}

// ---------------------------------------------------------------- Carpet

void RunCarpet(EffectRecord& record) {
    // Copies one quadrant of hw by hh pixels, whose corner is at (ox + 1, oy + 1) in the image,
    // and mirrors it into all four quadrants. The quadrant is read straight from g_image into the
    // layer; CopyImageToLayer is not used here.
    const CarpetRecord& r = RecordAs<CarpetRecord>(record);
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    // Narrower or lower than 2 pixels, the quadrant would start outside the row.
    if (w < 2 || h < 2) return;
    int32_t ox = r.xOffset, oy = r.yOffset;
    // On a canvas smaller than the style size, the stored offset is passed to ScaleToCanvas with
    // the canvas's and the style's half size less one and the bounds 0 and w / 2 - 1.
    if (w < g_styleWidth) ox = ScaleToCanvas(w / 2 - 1, g_styleWidth / 2 - 1, r.xOffset, 0, w / 2 - 1);
    if (h < g_styleHeight) oy = ScaleToCanvas(h / 2 - 1, g_styleHeight / 2 - 1, r.yOffset, 0, h / 2 - 1);
    // The halves round up, so an odd side shares its middle column or row. With w = 5, hw = 3 and
    // quadrant columns 0..2 land on 0..2 and, mirrored, on 4..2; column 2 gets the same pixel
    // twice.
    const int64_t hw = (w + 1) / 2, hh = (h + 1) / 2;
    // The quadrant, packed row after row in the layer.
    for (int64_t y = 0; y < hh; ++y)
        FastCopy(g_layer + y * hw * 4, PixelAt(g_image, ox + 1, static_cast<int>(oy + 1 + y)), size_t(hw) * 4);
    // Each band row y writes both image row y and its mirror h - 1 - y, which is why the band size
    // is based on two strides. Different bands never share a row; only the middle row of an odd
    // height is written twice, by the same y and with the same data.
    ForEachBand(static_cast<int32_t>(hh), RowsPerBand(g_imageStride * 2), [&](int32_t y0, int32_t y1) {
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* q = g_layer + y * hw * 4;
            for (int64_t row : {y, h - 1 - y}) {
                uint8_t* dst = g_image + g_rowOffsets[row];
                FastCopy(dst, q, size_t(hw) * 4);
                // The right half is written back to front, one whole 4-byte pixel at a time. This
                // includes byte 3.
                for (int64_t x = 0; x < hw; ++x) std::memcpy(dst + (w - 1 - x) * 4, q + x * 4, 4);
            }
        }
    });
}

// ---------------------------------------------------------------- Offset

void RunOffset(EffectRecord& record) {
    // The image is cleared to zero and then refilled from the layer copy, run by shifted run. Any
    // pixel that no run reaches stays all zero. The callback gets the destination row y, the
    // source row sy, the destination column x, the source column sx and the run length n.
    const OffsetRecord& r = RecordAs<OffsetRecord>(record);
    CopyImageToLayer();
    FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes));
    // Colour bytes only: byte 3 of every pixel ends as 0.
    ForEachShiftedRunInBands(r.xOffset, r.yOffset, g_seamless == 1,
                             [](int64_t y, int64_t sy, int64_t x, int64_t sx, int64_t n) {
                                 const uint8_t* src = g_layer + g_rowOffsets[sy] + sx * 4;
                                 uint8_t* dst = g_image + g_rowOffsets[y] + x * 4;
                                 for (int64_t i = 0; i < n; ++i) std::memcpy(dst + i * 4, src + i * 4, 3);
                             });
}

// ---------------------------------------------------------------- Flip

void RunFlip(EffectRecord& record) {
    // Both flags can be set; the vertical flip then copies the image again, so it flips the result
    // of the horizontal one. Only a value of exactly 1 turns a flip on.
    const FlipRecord& r = RecordAs<FlipRecord>(record);
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    if (r.flipHorizontal == 1) {
        // Colour bytes only; byte 3 keeps the destination's.
        CopyImageToLayer();
        ForEachBand(g_canvasHeight, RowsPerBand(g_imageStride), [&](int32_t y0, int32_t y1) {
            for (int64_t y = y0; y < y1; ++y) {
                const uint8_t* src = g_layer + g_rowOffsets[y];
                uint8_t* dst = g_image + g_rowOffsets[y];
                for (int64_t x = 0; x < w; ++x) std::memcpy(dst + x * 4, src + (w - 1 - x) * 4, 3);
            }
        });
    }
    if (r.flipVertical == 1) {
        // Whole rows are copied here, stride bytes each, so unlike the horizontal flip byte 3
        // moves with the pixel.
        CopyImageToLayer();
        ForEachBand(g_canvasHeight, RowsPerBand(g_imageStride), [&](int32_t y0, int32_t y1) {
            for (int64_t y = y0; y < y1; ++y)
                FastCopy(g_image + g_rowOffsets[y], g_layer + g_rowOffsets[h - 1 - y], size_t(g_imageStride));
        });
    }
}

// ---------------------------------------------------------------- Glass

// One smoothing step of entry c of a displacement map from its four
// neighbours: ((sum / 4) + centre) / 2, truncating.
inline int8_t Smoothed(int up, int down, int right, int left, int centre) {
    // The integer divisions truncate toward zero. For example, neighbours 10, 10, 10 and -6 with
    // centre 4 give 24 / 4 = 6, then (6 + 4) / 2 = 5. The result always fits int8_t, because both
    // averages stay within the range of their inputs.
    return static_cast<int8_t>(((up + down + right + left) / 4 + centre) / 2);
}

// One pass over both maps, rows top to bottom, in place; neighbours wrap
// around the image or, without wrapping, are the centre entry itself.
void SmoothDisplacement(int8_t* dx, int8_t* dy, int64_t w, int64_t h, bool wrap) {
    // The update works in place from the top left, so the up and left neighbours have already been
    // smoothed in this pass when they are read. That order is part of the result, which is why
    // this pass stays serial instead of running over bands.
    for (int64_t y = 0; y < h; ++y) {
        StepProgress();
        // An index of -1 marks a missing neighbour at an unwrapped edge; the lines below then take
        // the centre entry c in its place.
        const int64_t up = y > 0 ? y - 1 : (wrap ? h - 1 : -1);
        const int64_t down = y + 1 < h ? y + 1 : (wrap ? 0 : -1);
        for (int64_t x = 0; x < w; ++x) {
            const int64_t left = x > 0 ? x - 1 : (wrap ? w - 1 : -1);
            const int64_t right = x + 1 < w ? x + 1 : (wrap ? 0 : -1);
            const int64_t c = y * w + x;
            const int64_t iu = up < 0 ? c : up * w + x, id = down < 0 ? c : down * w + x;
            const int64_t il = left < 0 ? c : y * w + left, ir = right < 0 ? c : y * w + right;
            dx[c] = Smoothed(dx[iu], dx[id], dx[ir], dx[il], dx[c]);
            dy[c] = Smoothed(dy[iu], dy[id], dy[ir], dy[il], dy[c]);
        }
    }
}

void RunGlass(EffectRecord& record) {
    const GlassRecord& r = RecordAs<GlassRecord>(record);
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    // A distortion of 0 (stored, or on a one-pixel canvas) counts as 1.
    const int32_t distortion = r.distortion == 0 ? 1 : r.distortion;
    int32_t d = distortion;
    const int32_t big = std::max(w, h);
    if (w > h && w < g_styleWidth) d = ScaleToCanvas(w - 1, g_styleWidth - 1.0, distortion, 0, big - 1);
    else if (w <= h && h < g_styleHeight) d = ScaleToCanvas(h - 1, g_styleHeight - 1.0, distortion, 0, big - 1);
    // Each smoothing pass steps progress once per row, so the step is sized so that smoothness * h
    // steps add up to 32. A smoothness of 0 leaves the step as it is and avoids the division.
    if (r.smoothness != 0) g_progressStep = F(32.0 / h / r.smoothness);
    // The seed is set before any draw, and the two maps are filled entry after entry, dx before
    // dy. A given variant therefore always draws the same maps.
    SetRandomSeed(r.variant);
    CopyImageToLayer();
    const size_t n = size_t(w) * size_t(h);
    std::unique_ptr<int8_t[]> dx(new (std::nothrow) int8_t[n]), dy(new (std::nothrow) int8_t[n]);
    // If either map cannot be allocated the run stops here: the layer already holds the copy, but
    // the image is unchanged.
    if (!dx || !dy) return;
    for (size_t i = 0; i < n; ++i) {
        dx[i] = static_cast<int8_t>(d / 2 - Random(d));
        dy[i] = static_cast<int8_t>(d / 2 - Random(d));
    }
    const bool wrap = g_seamless == 1;
    for (int32_t pass = 0; pass < r.smoothness; ++pass) SmoothDisplacement(dx.get(), dy.get(), w, h, wrap);
    ForEachBand(h, RowsPerBand(g_imageStride), [&](int32_t y0, int32_t y1) {
        for (int64_t y = y0; y < y1; ++y) {
            uint8_t* dst = g_image + g_rowOffsets[y];
            for (int64_t x = 0; x < w; ++x) {
                const size_t i = size_t(y * w + x);
                // Destination (x, y) reads source (x - dx, y - dy). Without wrapping, a source off
                // the canvas leaves the destination pixel as it was, and only colour bytes are
                // copied.
                int64_t sx = x - dx[i], sy = y - dy[i];
                if (wrap) {
                    sx = WrapInto(sx, w);
                    sy = WrapInto(sy, h);
                } else if (sx < 0 || sx >= w || sy < 0 || sy >= h) {
                    continue;
                }
                std::memcpy(dst + x * 4, g_layer + g_rowOffsets[sy] + sx * 4, 3);
            }
        }
    });
}

// ---------------------------------------------------------------- Voxel

void RunVoxel(EffectRecord& record) {
    // Each pixel stands as a column of n = (red + green + blue) / height pixels rising from its
    // own row. Heights come from buffer bufferIndex, used as a 0-based index, or, when useMap is
    // 0, from the layer. The layer is filled with the image copy just below, so in that case each
    // pixel's own colour sets its height.
    const VoxelRecord& r = RecordAs<VoxelRecord>(record);
    const int64_t h = g_canvasHeight;
    if (r.height <= 0) return;
    const uint8_t* map = g_layer;
    if (r.useMap != 0 && !(map = BufferAt(r.bufferIndex))) return;
    CopyImageToLayer();
    const int64_t divisor = r.height;
    // The rows run past the bottom by 768 / height, which is at least the tallest column, 765 /
    // height; with height 16 that is 48 extra rows for columns of up to 47 pixels. Row y takes its
    // source from row y % h, so columns whose base lies below the canvas come from the top rows
    // and show only their part above the last row.
    const int64_t rows = 768 / divisor + h;
    g_progressStep = F(32.0 / double(rows));
    // Each column rises in its own column of pixels: bands of columns.
    ForEachBand(g_canvasWidth, std::max(1, RowsPerBand(h * 4)), [&](int32_t x0, int32_t x1) {
        for (int64_t y = 0; y < rows; ++y) {
            const int64_t sy = y % h;
            const uint8_t* src = g_layer + g_rowOffsets[sy];
            const uint8_t* heights = map + g_rowOffsets[sy];
            for (int64_t x = x0; x < x1; ++x) {
                const uint8_t* c = src + x * 4;
                const uint8_t* m = heights + x * 4;
                const int64_t n = (int64_t(m[2]) + m[1] + m[0]) / divisor;
                if (n == 0) {
                    // A zero-height column blanks the colour bytes of its base pixel, but only
                    // while the base row is on the canvas.
                    if (y < h) std::memset(g_image + g_rowOffsets[y] + x * 4, 0, 3);
                    continue;
                }
                uint32_t step[3], acc[3];
                // The colour ramps in 16.16 fixed point from 0 at the base to near full at the
                // top. For c = 200 and n = 4, step = 3276800 and the four pixels get 0, 50, 100
                // and 150. Since 255 * 65536 fits in 32 bits, step cannot overflow.
                for (int k = 0; k < 3; ++k) step[k] = (uint32_t(c[k]) * 65536u) / uint32_t(n);
                // The pixels k rows above the base that lie inside the image.
                const int64_t first = std::max<int64_t>(0, y - (h - 1)), last = std::min(n - 1, y);
                for (int k = 0; k < 3; ++k) acc[k] = uint32_t(first) * step[k];
                for (int64_t k = first; k <= last; ++k) {
                    uint8_t* p = g_image + g_rowOffsets[y - k] + x * 4;
                    for (int ch = 0; ch < 3; ++ch) {
                        p[ch] = static_cast<uint8_t>(acc[ch] >> 16);
                        acc[ch] += step[ch];
                    }
                }
            }
        }
    });
    // Progress is stepped once per row after all the bands finish, capped at what fits in int32_t.
    StepProgressTimes(static_cast<int32_t>(std::min<int64_t>(rows, INT32_MAX)));
}

// ---------------------------------------------------------------- Scratch

void RunScratch(EffectRecord& record) {
    // Scratch draws count random straight lines, each in the colour of the source pixel at its
    // start. A mapSource of 0 reads the layer, which CopyImageToLayer fills just below with the
    // image; any k >= 1 reads buffer k - 1.
    const ScratchRecord& r = RecordAs<ScratchRecord>(record);
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    const uint8_t* source = g_layer;
    if (r.mapSource != 0 && !(source = BufferAt(int64_t(r.mapSource) - 1))) return;
    CopyImageToLayer();
    SetRandomSeed(r.variant);
    const int64_t fullness = r.fullness < 0 ? 0 : r.fullness;
    // count is fullness percent of the pixel count; 20 on a 100 by 50 canvas gives 1000 lines. The
    // product is taken in int64_t.
    const int64_t count = fullness * w * h / 100;
    if (count == 0) return;
    g_progressStep = F(32.0 / double(count));
    const bool wrap = g_seamless == 1;
    // The line routine is chosen once for the whole run, from wrapping and gradient, all four
    // sharing one signature.
    auto line = wrap ? (r.gradientLines != 0 ? DrawGradientLineWrap : DrawThinLineWrap)
                     : (r.gradientLines != 0 ? DrawGradientLineClip : DrawThinLineClip);
    for (int64_t i = 0; i < count; ++i) {
        StepProgress();
        const int32_t x0 = Random(w);
        const int32_t y0 = Random(h);
        const uint8_t* p = PixelAt(source, x0, y0);
        // Pixels keep blue, green and red in bytes 0..2, so they are reversed into the Rgb's red,
        // green, blue order.
        g_plotColor = Rgb{p[2], p[1], p[0]};
        // With lockAngle set every line points at r.angle; otherwise a random angle from
        // Random(360) is turned by r.angle.
        const int32_t a = r.lockAngle != 0 ? 0 : Random(360);
        const StrokePoint end = StrokeEnd(x0, y0, r.length, AddWrapped(a, r.angle));
        line(x0, y0, end.x, end.y);
    }
}

// ---------------------------------------------------------------- tables

constexpr WordDesc kTwirlWords[] = {
    VE_WORD(TwirlRecord, angle, 120),
    VE_WORD(TwirlRecord, xAmount, 1, ClampAtMostUnsigned(Dim::Width, 16, 0)),
    VE_WORD(TwirlRecord, yAmount, 1, ClampAtMostUnsigned(Dim::Height, 16, 0)),
    VE_WORD(TwirlRecord, variant, 50),
    VE_WORD(TwirlRecord, lockAngle, 1),
};

constexpr WordDesc kPinchWords[] = {
    VE_WORD(PinchRecord, height, 120),
    VE_WORD(PinchRecord, xAmount, 1, ClampAtMostUnsigned(Dim::Width, 16, 0)),
    VE_WORD(PinchRecord, yAmount, 1, ClampAtMostUnsigned(Dim::Height, 16, 0)),
    VE_WORD(PinchRecord, variant, 0),
    VE_WORD(PinchRecord, lockHeight, 1),
};

constexpr WordDesc kSineDistortionWords[] = {
    VE_WORD(SineDistortionRecord, xAmplitude, 32, ClampAtMostUnsigned(Dim::Width, 1, 0)),
    VE_WORD(SineDistortionRecord, yAmplitude, 32, ClampAtMostUnsigned(Dim::Height, 1, 0)),
    VE_WORD(SineDistortionRecord, width, 2),
    VE_WORD(SineDistortionRecord, height, 2),
    VE_WORD(SineDistortionRecord, xPhase, 0, ClampAtMostUnsigned(Dim::Width, 1, -1)),
    VE_WORD(SineDistortionRecord, yPhase, 0, ClampAtMostUnsigned(Dim::Height, 1, -1)),
    VE_WORD(SineDistortionRecord, wrapAround, 1),
};

constexpr WordDesc kDistortionByBufferWords[] = {
    VE_WORD(DistortionByBufferRecord, xAmplitude, 32, ClampAtMostUnsigned(Dim::Width, 2, 0)),
    VE_WORD(DistortionByBufferRecord, yAmplitude, 32, ClampAtMostUnsigned(Dim::Height, 2, 0)),
    VE_WORD(DistortionByBufferRecord, xTurbulence, 16),
    VE_WORD(DistortionByBufferRecord, yTurbulence, 16),
    VE_WORD(DistortionByBufferRecord, wrapAround, 1),
    VE_WORD(DistortionByBufferRecord, bufferIndex, 0),
};

constexpr WordDesc kWavesWords[] = {
    VE_WORD(WavesRecord, amplitude, 255),
    VE_WORD(WavesRecord, length, 32),
    VE_WORD(WavesRecord, wrapAround, 1),
    VE_WORD(WavesRecord, phase, 0),
};

constexpr WordDesc kKaleidoscopeWords[] = {
    VE_WORD(KaleidoscopeRecord, xOffset, 0, ClampAtMostUnsigned(Dim::Width, 1, -1)),
    VE_WORD(KaleidoscopeRecord, yOffset, 0, ClampAtMostUnsigned(Dim::Height, 1, -1)),
    VE_WORD(KaleidoscopeRecord, zoomFactor, 2, ClampAtMostUnsigned(Dim::Big, 16, 0)),
    VE_WORD(KaleidoscopeRecord, faces, 0),
};

constexpr WordDesc kDividerWords[] = {
    VE_WORD(DividerRecord, width, 1, ClampAtMostUnsigned(Dim::Width, 8, 0)),
    VE_WORD(DividerRecord, height, 1, ClampAtMostUnsigned(Dim::Height, 8, 0)),
};

constexpr WordDesc kCarpetWords[] = {
    VE_WORD(CarpetRecord, xOffset, 0, ClampAtMostUnsigned(Dim::Width, 2, -1)),
    VE_WORD(CarpetRecord, yOffset, 0, ClampAtMostUnsigned(Dim::Height, 2, -1)),
};

constexpr WordDesc kOffsetWords[] = {
    VE_WORD(OffsetRecord, xOffset, 0, kClampOffsetX),
    VE_WORD(OffsetRecord, yOffset, 0, kClampOffsetY),
};

constexpr WordDesc kFlipWords[] = {
    VE_WORD(FlipRecord, flipHorizontal, 0),
    VE_WORD(FlipRecord, flipVertical, 0),
};

// Smoothness is bounded by kMostGlassPasses through RunAtMost; each pass is a serial sweep over
// every map entry.
constexpr WordDesc kGlassWords[] = {
    VE_WORD(GlassRecord, variant, 0),
    VE_WORD(GlassRecord, distortion, 64, ClampAtMostUnsigned(Dim::Big, 1, -1)),
    RunAtMost(VE_WORD(GlassRecord, smoothness, 2), kMostGlassPasses),
};

// Voxel's bufferIndex goes straight to BufferAt, whereas Scratch's mapSource is shifted down by
// one.
constexpr WordDesc kVoxelWords[] = {
    VE_WORD(VoxelRecord, height, 16),
    VE_WORD(VoxelRecord, useMap, 0),
    VE_WORD(VoxelRecord, bufferIndex, 0),
};

// Fullness is bounded by kMostScratchFullness, which bounds the number of lines RunScratch draws
// one after another.
constexpr WordDesc kScratchWords[] = {
    VE_WORD(ScratchRecord, variant, 0),
    RunAtMost(VE_WORD(ScratchRecord, fullness, 20), kMostScratchFullness),
    VE_WORD(ScratchRecord, length, 0, ClampAtMostUnsigned(Dim::Big, 1, -1)),
    VE_WORD(ScratchRecord, angle, 0),
    VE_WORD(ScratchRecord, gradientLines, 0),
    VE_WORD(ScratchRecord, mapSource, 0),
    VE_WORD(ScratchRecord, lockAngle, 0),
};

// Each entry ties a record type and its word table to a kind id and the function that runs it.
constexpr KindDesc kDeformKinds[] = {
    Kind<TwirlRecord, kTwirlWords>(kTwirlId, RunTwirl),
    Kind<PinchRecord, kPinchWords>(kPinchId, RunPinch),
    Kind<SineDistortionRecord, kSineDistortionWords>(kSineDistortionId, RunSineDistortion),
    Kind<DistortionByBufferRecord, kDistortionByBufferWords>(kDistortionByBufferId, RunDistortionByBuffer),
    Kind<WavesRecord, kWavesWords>(kWavesId, RunWaves),
    Kind<KaleidoscopeRecord, kKaleidoscopeWords>(kKaleidoscopeId, RunKaleidoscope),
    Kind<DividerRecord, kDividerWords>(kDividerId, RunDivider),
    Kind<CarpetRecord, kCarpetWords>(kCarpetId, RunCarpet),
    Kind<OffsetRecord, kOffsetWords>(kOffsetId, RunOffset),
    Kind<FlipRecord, kFlipWords>(kFlipId, RunFlip),
    Kind<GlassRecord, kGlassWords>(kGlassId, RunGlass),
    Kind<VoxelRecord, kVoxelWords>(kVoxelId, RunVoxel),
    Kind<ScratchRecord, kScratchWords>(kScratchId, RunScratch),
};

}  // namespace

// ---------------------------------------------------------------- lines

namespace {

// The points of a thin line: |dx| + |dy| of them in 16.16 fixed point, the
// end point excluded; before each point colour(k, n) may set g_plotColor.
template <bool Wrap, bool Gradient>
void DrawThinLine(int x0, int y0, int x1, int y1) {
    // A line has |dx| + |dy| points, one step of 1 / n of the way each, and the end point is left
    // out. From (0, 0) to (4, 2), n = 6 and sx = 43690, sy = 21845, so x runs 0, 0, 1, 2, 2, 3. A
    // diagonal gets twice the points it needs, so some pixels are plotted twice.
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const int64_t n = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
    if (n == 0) return;
    const int64_t sx = dx * 65536 / n, sy = dy * 65536 / n;
    int64_t x = int64_t(x0) * 65536, y = int64_t(y0) * 65536;
    int64_t step[3] = {}, acc[3] = {};
    // For gradient lines the colour goes from 0 at the start toward g_plotColor, one step per
    // point, and g_plotColor is overwritten before each plot. After the line it holds the colour
    // of the last point, not the one it started with.
    if constexpr (Gradient) {
        const int32_t c[3] = {g_plotColor.blue, g_plotColor.green, g_plotColor.red};
        for (int k = 0; k < 3; ++k) step[k] = int64_t(c[k]) * 65536 / n;
    }
    for (int64_t k = 0; k < n; ++k) {
        if constexpr (Gradient) {
            g_plotColor = Rgb{static_cast<int32_t>(acc[2] >> 16), static_cast<int32_t>(acc[1] >> 16),
                              static_cast<int32_t>(acc[0] >> 16)};
            for (int c = 0; c < 3; ++c) acc[c] += step[c];
        }
        const int px = static_cast<int>(x >> 16), py = static_cast<int>(y >> 16);
        if constexpr (Wrap) PlotImageWrap(px, py);
        else PlotImageClip(px, py);
        x += sx;
        y += sy;
    }
}

}  // namespace

// Plain functions with one signature, so RunScratch can pick a line style through a function
// pointer at run time.
void DrawThinLineWrap(int x0, int y0, int x1, int y1) { DrawThinLine<true, false>(x0, y0, x1, y1); }
void DrawThinLineClip(int x0, int y0, int x1, int y1) { DrawThinLine<false, false>(x0, y0, x1, y1); }
void DrawGradientLineWrap(int x0, int y0, int x1, int y1) { DrawThinLine<true, true>(x0, y0, x1, y1); }
void DrawGradientLineClip(int x0, int y0, int x1, int y1) { DrawThinLine<false, true>(x0, y0, x1, y1); }

std::span<const KindDesc> DeformKinds() { return kDeformKinds; }
