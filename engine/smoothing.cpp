#include "smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bytevec.h"
#include "composite.h"
#include "divider.h"
#include "executor.h"
#include "fixmath.h"
#include "imagestore.h"
#include "parallel.h"
#include "samplers.h"
#include "smoothing_x86.h"
#include "smoothrows.h"

int32_t g_gaussKernel[kGaussKernelSize];

namespace {

// The largest radius whose window (2 x (radius + 1) taps) fits the kernel.
constexpr int32_t kMaxRadius = kGaussKernelSize / 2 - 1;

// A negative radius (only a hand-made record carries one) counts as 0, one
// above the kernel's room as the largest; neither is written anywhere.
int32_t RunRadius(int32_t radius) { return std::clamp(radius, 0, kMaxRadius); }

// The span of steps a block of a pass takes: wide enough that a block is
// worth handing to a thread, narrow enough that the band below can follow
// closely.
constexpr int32_t kSpanSteps = 64;

// `passes` passes in place over every byte, in blocks (smoothrows.h): the
// bands of rows by spans of steps over threads as a wavefront, or in order
// on one thread, which keeps each block's rows in the cache. With clamped
// edges up to eight passes go down the plane together, each two bands
// behind the one before: band i of pass p reads band i + 1 as pass p - 1
// left it, and pass p - 1 has read band i's last row before pass p writes
// it, so every byte is the one the passes give one after the other. Row R of
// the wavefront's grid holds band R - 2p of every pass p. Wrapped edges join
// the last row to the first, which pass p reads as pass p - 1 leaves it:
// those passes run one after the other. The progress bar steps once per row
// of every pass: before each row of the grid on one thread, after the
// passes otherwise.
void Passes(uint8_t* plane, int32_t passes, bool hard) {
    const int32_t h = g_canvasHeight, stride = g_imageStride;
    const bool wrap = g_seamless == 1;
    const int32_t bands = (h + kSmoothBandRows - 1) / kSmoothBandRows;
    const int32_t steps = g_canvasWidth + kSmoothBandRows - 1;
    const int32_t spans = (steps + kSpanSteps - 1) / kSpanSteps;
    // Passes that go down together (a few keep every thread busy).
    const int32_t most = wrap ? 1 : 8;
    int32_t together = 1;
    auto bandRows = [&](int32_t band) { return std::min(kSmoothBandRows, h - band * kSmoothBandRows); };
    // Span `span` of the bands of grid row R, pass after pass.
    auto block = [&](uint16_t* partial, int32_t R, int32_t span) {
        for (int32_t p = 0; p < together; ++p) {
            const int32_t band = R - 2 * p;
            if (band < 0 || band >= bands) continue;
            SmoothBlock(hard, wrap, plane, band * kSmoothBandRows, bandRows(band), span * kSpanSteps,
                        std::min(steps, (span + 1) * kSpanSteps), partial);
        }
    };
    // Worth the threads when the plane holds two bands' worth of rows.
    const bool split = ParallelThreads() > 1 && h > kSmoothBandRows && h >= 2 * RowsPerBand(stride);
    std::vector<std::vector<uint16_t>> partial(static_cast<size_t>(split ? ParallelThreads() : 1));
    for (int32_t done = 0; done < passes; done += together) {
        together = std::min(most, passes - done);
        const int32_t gridRows = bands + 2 * (together - 1);
        if (split) {
            ForEachWaveBlock(gridRows, spans, [&](int32_t worker, int32_t R, int32_t span) {
                std::vector<uint16_t>& mine = partial[static_cast<size_t>(worker)];
                if (mine.empty()) mine.resize(static_cast<size_t>(stride));
                block(mine.data(), R, span);
            });
            StepProgressTimes(h * together);
            continue;
        }
        partial[0].resize(static_cast<size_t>(stride));
        for (int32_t R = 0; R < gridRows; ++R) {
            for (int32_t p = 0; p < together; ++p)
                if (R - 2 * p >= 0 && R - 2 * p < bands) StepProgressTimes(bandRows(R - 2 * p));
            for (int32_t span = 0; span < spans; ++span) block(partial[0].data(), R, span);
        }
    }
}

// Source index of every position of a window running from -reach to
// n - 1 + reach: wrapped by whole turns or clamped into 0 .. n - 1.
std::vector<int32_t> WindowMap(int32_t n, int32_t reach) {
    std::vector<int32_t> map(static_cast<size_t>(n + 2 * reach));
    const bool wrap = g_seamless == 1;
    for (int32_t k = 0; k < n + 2 * reach; ++k) {
        int32_t i = k - reach;
        if (wrap) {
            i %= n;
            if (i < 0) i += n;
        } else {
            i = std::clamp(i, 0, n - 1);
        }
        map[static_cast<size_t>(k)] = i;
    }
    return map;
}

// The weighted sum of one line of the separable Gaussian: for every byte i
// in begin .. end - 1 (whole pixels), out[i] = (sum over j of weights[j] x
// taps[j][i]) / divisor, except byte 3 of every pixel, which is keep[i].
// The taps are the n source lines a result reads (n is even): rows of the
// plane, or one gathered row at n pixel offsets.
void WeightedLine(const uint8_t* const* taps, int32_t n, const int32_t* weights, const Divider& div,
                  int64_t begin, int64_t end, const uint8_t* keep, uint8_t* out) {
    for (int64_t i = WeightedLineVector(taps, n, weights, div, begin, end, keep, out); i < end; ++i) {
        if ((i & 3) == 3) {
            out[i] = keep[i];
            continue;
        }
        uint32_t s = 0;
        for (int32_t j = 0; j < n; ++j) s += uint32_t(weights[j]) * taps[j][i];
        out[i] = div(s);
    }
}

// The moving sums of BoxBlur's row pass over one gathered row of w + n - 1
// pixels: out pixel x = (line pixels x .. x + n - 1) / n, byte 3 from keep.
// Prefix sums make every window one subtraction; they are exact in 32 bits.
void MovingRow(const uint8_t* line, int64_t w, int32_t n, const Divider& div, uint32_t* prefix,
               const uint8_t* keep, uint8_t* out) {
    int64_t x = MovingRowVector(line, w, n, div, prefix, keep, out);
    if (x < 0) {
        uint32_t run[4] = {0, 0, 0, 0};
        for (int64_t k = 0; k < w + n; ++k) {
            for (int c = 0; c < 4; ++c) prefix[k * 4 + c] = run[c];
            if (k < w + n - 1)
                for (int c = 0; c < 4; ++c) run[c] += line[k * 4 + c];
        }
        x = 0;
    }
    for (; x < w; ++x)
        for (int c = 0; c < 4; ++c)
            out[x * 4 + c] = c == 3 ? keep[x * 4 + c] : div(prefix[(x + n) * 4 + c] - prefix[x * 4 + c]);
}

// BoxBlur's column pass over the rows of one band: a running sum per byte
// of the row, started over the window of the band's first row and moved down
// one row at a time. rows[k] is the layer row of window position k.
void MovingColumns(const uint8_t* const* rows, int32_t n, const Divider& div, int32_t y0, int32_t y1,
                   int64_t bytes) {
    std::vector<uint32_t> sum(static_cast<size_t>(bytes), 0);
    for (int32_t k = y0; k < y0 + n; ++k)
        for (int64_t i = 0; i < bytes; ++i) sum[size_t(i)] += rows[k][i];
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* out = g_image + g_rowOffsets[y];
        uint32_t* s = sum.data();
        // The window moves down one row (not for the band's first row).
        const uint8_t* add = y > y0 ? rows[y + n - 1] : nullptr;
        const uint8_t* sub = y > y0 ? rows[y - 1] : nullptr;
        for (int64_t i = MovingColumnRowVector(s, add, sub, div, out, bytes); i < bytes; ++i) {
            if (add) s[i] += uint32_t(add[i]) - sub[i];
            if ((i & 3) != 3) out[i] = div(s[i]);
        }
    }
}

// One image row with its window reach on both sides, wrapped or clamped:
// pixel k of the line is column map[k] of the row.
void GatherRow(const uint8_t* row, const std::vector<int32_t>& map, int32_t reach, int64_t w, uint8_t* line) {
    std::memcpy(line + int64_t(reach) * 4, row, size_t(w) * 4);
    const int64_t size = static_cast<int64_t>(map.size());
    for (int64_t k = 0; k < reach; ++k) std::memcpy(line + k * 4, row + int64_t(map[size_t(k)]) * 4, 4);
    for (int64_t k = reach + w; k < size; ++k) std::memcpy(line + k * 4, row + int64_t(map[size_t(k)]) * 4, 4);
}

// The two separable passes of GaussianBlur and BoxBlur. The row pass reads
// each image row (gathered with its reach, with a scratch line for the
// filter) and writes the layer, byte 3 as
// in the image, which leaves the layer holding the row-blurred image, as a
// copy of the image would after that pass; the column pass reads the layer
// and writes bytes 0..2 of the image. Both are split into bands of rows;
// the progress bar steps once per row and then once per column afterwards.
template <class RowFilter, class ColumnFilter>
void SeparablePasses(int32_t reach, RowFilter rowFilter, ColumnFilter columnFilter) {
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    const int64_t bytes = int64_t(w) * 4;
    const std::vector<int32_t> columns = WindowMap(w, reach);
    ForEachRowBand(h, bytes, [&](int32_t y0, int32_t y1) {
        // 16 bytes of slack for the vector loads at the line's end; a
        // 32-bit scratch entry for every byte of the line, and room for
        // eight pixels more.
        std::vector<uint8_t> line(columns.size() * 4 + 16);
        std::vector<uint32_t> scratch(columns.size() * 4 + 32);
        for (int32_t y = y0; y < y1; ++y) {
            const uint8_t* row = g_image + g_rowOffsets[y];
            GatherRow(row, columns, reach, w, line.data());
            rowFilter(line.data(), scratch.data(), row, g_layer + g_rowOffsets[y]);
        }
    });
    const std::vector<int32_t> rowMap = WindowMap(h, reach);
    std::vector<const uint8_t*> rows(rowMap.size());
    for (size_t k = 0; k < rowMap.size(); ++k) rows[k] = g_layer + g_rowOffsets[rowMap[k]];
    ForEachBand(h, RowsPerBand(bytes), [&](int32_t y0, int32_t y1) { columnFilter(rows.data(), y0, y1); });
    StepProgressTimes(w);
}

}  // namespace

void SmoothingPassByRule(uint8_t* plane, bool hard) {
    const int32_t h = g_canvasHeight, stride = g_imageStride;
    const bool wrap = g_seamless == 1;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = plane + g_rowOffsets[y];
        const uint8_t* up = y > 0 ? row - stride : (wrap ? plane + g_rowOffsets[h - 1] : row);
        const uint8_t* down = y < h - 1 ? row + stride : (wrap ? plane : row);
        for (int32_t b = 0; b < stride; ++b) {
            const int32_t c = row[b];
            const int32_t left = b >= 4 ? row[b - 4] : (wrap ? row[b + stride - 4] : c);
            const int32_t right = b < stride - 4 ? row[b + 4] : (wrap ? row[b - stride + 4] : c);
            const int32_t s = left + right + up[b] + down[b];
            row[b] = static_cast<uint8_t>(hard ? s >> 2 : (wrap ? (s >> 3) + (c >> 1) : ((s >> 2) + c) >> 1));
        }
    }
}

void BlurPass(uint8_t* plane, int32_t passes) {
    if (passes > 0) Passes(plane, passes, false);
}

void HardBlurPass(uint8_t* plane) { Passes(plane, 1, true); }

int32_t BuildGaussKernel(int32_t radius, int32_t roughness) {
    const int32_t w = RunRadius(radius) + 1, n = 2 * w;
    // A negative roughness would grow the weights past what the int32 sums
    // hold; it counts as 0 (all weights 256) for the run.
    const double g = roughness < 0 ? 0 : roughness;
    // The square of 0.2 as a float, in double precision: 0.0400000012.
    const double q = double(0.2f) * double(0.2f);
    std::fill(g_gaussKernel, g_gaussKernel + kGaussKernelSize, 0);
    int32_t sum = 0;
    for (int32_t j = 0; j < n; ++j) {
        const float t = static_cast<float>(double(j - w) / n);
        // t x t is squared in single precision. Within the effect's range
        // (radius 1..250, roughness 1..100) squaring in double gives the same
        // weights; the readings part only beyond it (radius 320, roughness
        // 83, tap 203: 127 here, 126 with a double square).
        const double e = Square(t) * (g * 0.01) / q;
        g_gaussKernel[j] = TruncToInt32(256 * std::exp(-e));
        sum += g_gaussKernel[j];
    }
    return sum;
}

void GaussianBlur(int32_t radius, int32_t roughness) {
    const int32_t w = RunRadius(radius) + 1, n = 2 * w;
    const uint32_t sum = static_cast<uint32_t>(BuildGaussKernel(radius, roughness));
    Divider bySum(sum);
    // The wide form divides through a float reciprocal where one is exact.
    if (VectorLevel() >= kAvx512) bySum.FindReciprocal(sum);
    const int64_t bytes = int64_t(g_canvasWidth) * 4;
    // Taps d = -w .. w - 1 around a pixel: window positions x .. x + n - 1.
    // The column pass goes through the rows in strips narrow enough that
    // the n rows a strip reads stay in the cache.
    const int64_t strip = std::clamp<int64_t>((int64_t(192) << 10) / n / 64 * 64, 256, 1 << 16);
    SeparablePasses(
        w,
        [&](const uint8_t* line, uint32_t*, const uint8_t* row, uint8_t* out) {
            const uint8_t* taps[kGaussKernelSize];
            for (int32_t j = 0; j < n; ++j) taps[j] = line + int64_t(j) * 4;
            WeightedLine(taps, n, g_gaussKernel, bySum, 0, bytes, row, out);
        },
        [&](const uint8_t* const* rows, int32_t y0, int32_t y1) {
            // Byte 3 comes from the layer row of the same row, which holds the
            // image's and is in the cache already.
            for (int64_t b = 0; b < bytes; b += strip)
                for (int32_t y = y0; y < y1; ++y) {
                    uint8_t* out = g_image + g_rowOffsets[y];
                    WeightedLine(rows + y, n, g_gaussKernel, bySum, b, std::min(bytes, b + strip), rows[y + w], out);
                }
        });
}

void BoxBlur(int32_t radius) {
    const int32_t w = RunRadius(radius) + 1, n = 2 * w;
    const int64_t width = g_canvasWidth;
    // Windows whose sums fit 16 bits, with a 16-bit divider for their count.
    Divider16 small;
    if (FindBoxDivider16(static_cast<uint32_t>(n), small)) {
        SeparablePasses(
            w,
            [&](const uint8_t* line, uint32_t* scratch, const uint8_t* row, uint8_t* out) {
                MovingRow16(line, width, n, small, reinterpret_cast<uint16_t*>(scratch), row, out);
            },
            [&](const uint8_t* const* rows, int32_t y0, int32_t y1) {
                std::vector<uint16_t> sum(static_cast<size_t>(width) * 4 + 32);
                MovingColumns16(rows, n, small, y0, y1, width * 4, sum.data());
            });
        return;
    }
    const Divider byCount(static_cast<uint32_t>(n));
    // The window of x is x - w .. x + w - 1: window positions x .. x + n - 1.
    SeparablePasses(
        w,
        [&](const uint8_t* line, uint32_t* prefix, const uint8_t* row, uint8_t* out) {
            MovingRow(line, width, n, byCount, prefix, row, out);
        },
        [&](const uint8_t* const* rows, int32_t y0, int32_t y1) {
            MovingColumns(rows, n, byCount, y0, y1, width * 4);
        });
}
