// The filters: Blur, Gaussian Blur, Unsharp Mask and Motion Blur soften or
// sharpen the image in place; Edge, Bump, Emboss, Maximum, Minimum and
// Median compare each pixel with its neighbours in a copy of the image in the
// layer (Emboss in a height map) and write bytes 0..2 of the image.
//
// The neighbour passes read only the copy and write one destination row
// each, so they run in bands of rows (parallel.h); Blur and the blurred copy
// of Unsharp Mask go through the smoothing passes, which work in place.
//
// Counts and sizes that only a hand-made record can hold are settled for the
// run, never written back: pass counts, the Gaussian radius and Emboss's
// distance (0..128) go no further than their panels' ranges (the run ranges
// of the tables below), negative pass counts count as 0, a Motion Blur of
// length 0 changes nothing, Emboss's contrast of 0 counts as 1 and a map
// buffer that does not exist leaves the image as it is; products that would
// overflow 32 bits are formed wider and the results limited to 0..255.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bytevec.h"
#include "canvaswalk.h"
#include "catalogue.h"
#include "composite.h"
#include "executor.h"
#include "fixmath.h"
#include "fx_filters.h"
#include "imagestore.h"
#include "kinds.h"
#include "parallel.h"
#include "smoothing.h"

namespace {

// Source index of i + shift for every i of 0 .. n - 1: wrapped by whole
// periods (seamless entries) or clamped into 0 .. n - 1.
std::vector<int32_t> ShiftMap(int64_t n, int64_t shift, bool wrap) {
    std::vector<int32_t> map(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const int64_t s = i + shift;
        map[static_cast<size_t>(i)] = static_cast<int32_t>(wrap ? WrapInto(s, n) : std::clamp<int64_t>(s, 0, n - 1));
    }
    return map;
}

// ForEachRowBand over the canvas rows: the rows are computed in bands, then
// the progress bar is stepped once per row.
template <class RowFn>
void ForEachImageRow(RowFn&& row) {
    ForEachRowBand(g_canvasHeight, g_imageStride, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) row(y);
    });
}

inline uint8_t ClampByte(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The change trunc(d x k) makes to a byte for a difference d = 0 .. 255:
// min(255, trunc(d x |k|)) is (d x m) >> shift, |k| being m / 2^shift with
// the 24-bit m of the float, so the product is exact in 32 bits as d x k is
// in double; it is added (k > 0) or taken away (k < 0) and the byte limited
// to 0..255, as the unlimited sum would be.
struct ByteGain {
    uint32_t m = 0;
    int32_t shift = 0;
    bool darken = false;
    explicit ByteGain(float k) {
        darken = k < 0;
        const double a = std::fabs(double(k));
        if (a >= 256) {
            m = 256;  // every difference of 1 or more gains 256 or more
        } else if (a > 0) {
            int e;
            const double f = std::frexp(a, &e);  // a = f x 2^e, 0.5 <= f < 1
            m = static_cast<uint32_t>(std::ldexp(f, 24));
            shift = 24 - e;
            if (shift >= 32) m = 0, shift = 0;  // below 2^-8: d x m < 2^shift
        }
    }
    // Byte c changed by the gain of d; plain operations, so that loops of
    // it become vectors.
    template <bool Darken>
    [[gnu::always_inline]] static uint32_t Apply(uint32_t c, uint32_t d, uint32_t m, int32_t shift) {
        uint32_t g = (d * m) >> shift;
        g = g < 255 ? g : 255;
        if constexpr (Darken) return c > g ? c - g : 0;
        else return c + g < 255 ? c + g : 255;
    }
};

// A row of Unsharp Mask: every byte (byte 3 too) that is more than half the
// threshold above its blurred copy gains.
struct UnsharpBytes {
    template <bool Darken>
    [[gnu::always_inline]] static void Loop(uint8_t* __restrict img, const uint8_t* __restrict blurred, int64_t n,
                                            int32_t threshold, uint32_t m, int32_t shift) {
        for (int64_t i = 0; i < n; ++i) {
            const int32_t c = img[i], d = c - blurred[i];
            const uint32_t v = ByteGain::Apply<Darken>(uint32_t(c), uint32_t(d), m, shift);
            img[i] = d > 0 && 2 * d > threshold ? static_cast<uint8_t>(v) : static_cast<uint8_t>(c);
        }
    }
    template <int N>
    [[gnu::always_inline]] static int Run(uint8_t* img, const uint8_t* blurred, int64_t n, int32_t threshold,
                                          ByteGain gain) {
        if (gain.darken) Loop<true>(img, blurred, n, threshold, gain.m, gain.shift);
        else Loop<false>(img, blurred, n, threshold, gain.m, gain.shift);
        return 0;
    }
};

// ---------------------------------------------------------------- Blur

void RunBlur(EffectRecord& record) {
    const BlurRecord& r = RecordAs<BlurRecord>(record);
    const int64_t soft = std::max(r.softBlur, 0), hard = std::max(r.hardBlur, 0);
    if (soft + hard == 0) return;
    g_progressStep = static_cast<float>(32.0 / g_canvasHeight / static_cast<double>(soft + hard));
    if (soft != 0) BlurPass(g_image, static_cast<int32_t>(soft));
    for (int64_t i = 0; i < hard; ++i) HardBlurPass(g_image);
}

// ---------------------------------------------------------------- Gaussian Blur

void RunGaussianBlur(EffectRecord& record) {
    const GaussianBlurRecord& r = RecordAs<GaussianBlurRecord>(record);
    g_progressStep = static_cast<float>(32.0 / (double(g_canvasHeight) + g_canvasWidth));
    if (r.poorQuality == 1) BoxBlur(r.radius);
    else GaussianBlur(r.radius, r.roughness);
}

// ---------------------------------------------------------------- Unsharp Mask

void RunUnsharpMask(EffectRecord& record) {
    const UnsharpMaskRecord& r = RecordAs<UnsharpMaskRecord>(record);
    const int32_t radius = std::max(r.radius, 0);
    CopyImageToLayerInBands();
    // 0.01 as the single-precision constant; d x k in double.
    const float k = static_cast<float>(r.amount * double(0.01f));
    g_progressStep = static_cast<float>(32.0 / g_canvasHeight / (double(radius) + 1));
    BlurPass(g_layer, radius);
    const ByteGain gain(k);
    ForEachImageRow([&](int32_t y) {
        RunWidest<UnsharpBytes>(g_image + g_rowOffsets[y], static_cast<const uint8_t*>(g_layer + g_rowOffsets[y]),
                                int64_t(g_imageStride), r.threshold, gain);
    });
}

// ---------------------------------------------------------------- Motion Blur

// s / n for the sums of n taps of bytes (s <= 255 n, n <= 32768).
struct MotionQuotient {
    static constexpr uint32_t kMaxShortTaps = 180;
    uint32_t m = 0;
    int32_t k = 0;
    uint64_t reciprocal = 0;  // beyond kMaxShortTaps: s x reciprocal >> 48
    explicit MotionQuotient(uint32_t n) {
        if (n <= kMaxShortTaps) {
            // The smallest k with 255 n x n < 2^k keeps s x e below 2^k, and
            // s x m below 2^32.
            while ((uint64_t(1) << k) <= uint64_t(255) * n * n) ++k;
            m = static_cast<uint32_t>(((uint64_t(1) << k) + n - 1) / n);
        } else {
            reciprocal = ((uint64_t(1) << 48) + n - 1) / n;
        }
    }
};

// sum[i] += in[i] for i < n.
template <class Acc>
struct AddBytes {
    template <int N>
    [[gnu::always_inline]] static int Run(Acc* __restrict sum, const uint8_t* __restrict in, int64_t n) {
        for (int64_t i = 0; i < n; ++i) sum[i] = static_cast<Acc>(sum[i] + in[i]);
        return 0;
    }
};

// Bytes 0..2 of every pixel of out from its sums, byte 3 kept.
template <class Acc>
struct DivideSums {
    template <int N>
    [[gnu::always_inline]] static int Run(const Acc* __restrict sum, MotionQuotient q, uint8_t* __restrict out,
                                          int64_t n) {
        if constexpr (sizeof(Acc) == 2) {
            for (int64_t i = 0; i < n; ++i)
                out[i] = (i & 3) == 3 ? out[i] : static_cast<uint8_t>((uint32_t(sum[i]) * q.m) >> q.k);
        } else {
            for (int64_t i = 0; i < n; ++i)
                if ((i & 3) != 3) out[i] = static_cast<uint8_t>((uint64_t(sum[i]) * q.reciprocal) >> 48);
        }
        return 0;
    }
};

void RunMotionBlur(EffectRecord& record) {
    const MotionBlurRecord& r = RecordAs<MotionBlurRecord>(record);
    const int64_t L = r.length;
    if (L <= 0) return;  // a stored 0, or a canvas side of one pixel
    const double a = r.angle * kRadiansPerDegree;
    const double s = static_cast<float>(std::sin(a)), c = static_cast<float>(std::cos(a));
    const int64_t n = 2 * L;
    std::vector<int32_t> dx(static_cast<size_t>(n)), dy(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i - L);
        dx[static_cast<size_t>(i)] = static_cast<int32_t>(t * s);
        dy[static_cast<size_t>(i)] = static_cast<int32_t>(t * c);
    }
    // A line that stays in its row reads only the row itself: each row is
    // copied into the layer just before it is read and overwritten.
    const bool ownRows = std::all_of(dy.begin(), dy.end(), [](int32_t d) { return d == 0; });
    if (!ownRows) CopyImageToLayerInBands();
    g_progressStep = RowProgressStep();
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    const bool wrap = g_seamless == 1;
    // One wrap step is enough: |dx|, |dy| <= L <= min(w, h) / 2.
    auto place = [wrap](int64_t v, int64_t size) -> int64_t {
        if (wrap) return v < 0 ? v + size : (v >= size ? v - size : v);
        return v < 0 ? 0 : (v >= size ? size - 1 : v);
    };
    // Up to 180 taps the sums fit 16 bits and the quotient of a sum s by n is
    // (s x m) >> k in 32 bits (s x e < 2^k with e = m x n - 2^k, for every
    // s up to 255 n); beyond, 32-bit sums and a 64-bit reciprocal.
    const auto rows = [&](auto zero, int32_t y0, int32_t y1) {
        using Acc = decltype(zero);
        std::vector<Acc> sum(static_cast<size_t>(w) * 4);
        const MotionQuotient q(static_cast<uint32_t>(n));
        for (int32_t y = y0; y < y1; ++y) {
            if (ownRows) std::memcpy(g_layer + g_rowOffsets[y], g_image + g_rowOffsets[y], size_t(g_imageStride));
            std::fill(sum.begin(), sum.end(), Acc(0));
            for (int64_t i = 0; i < n; ++i) {
                const int64_t ox = dx[static_cast<size_t>(i)];
                const uint8_t* src = g_layer + g_rowOffsets[place(y + dy[static_cast<size_t>(i)], h)];
                // Columns whose source x + ox lies inside the row, side by
                // side; the few at the ends are wrapped or clamped.
                const int64_t x0 = std::clamp<int64_t>(-ox, 0, w), x1 = std::clamp<int64_t>(w - ox, x0, w);
                for (int64_t x = 0; x < x0; ++x)
                    for (int k = 0; k < 4; ++k) sum[size_t(x * 4 + k)] += src[place(x + ox, w) * 4 + k];
                RunWidest<AddBytes<Acc>>(sum.data() + x0 * 4, src + (x0 + ox) * 4, (x1 - x0) * 4);
                for (int64_t x = x1; x < w; ++x)
                    for (int k = 0; k < 4; ++k) sum[size_t(x * 4 + k)] += src[place(x + ox, w) * 4 + k];
            }
            RunWidest<DivideSums<Acc>>(static_cast<const Acc*>(sum.data()), q, g_image + g_rowOffsets[y], w * 4);
        }
    };
    ForEachRowBand(static_cast<int32_t>(h), g_imageStride, [&](int32_t y0, int32_t y1) {
        if (n <= MotionQuotient::kMaxShortTaps) rows(uint16_t(0), y0, y1);
        else rows(uint32_t(0), y0, y1);
    });
}

// The pieces of a row's partner columns: n columns from x on take source
// columns from, from + 1, ... (step 1) or all the same column (step 0).
struct ColumnRun {
    int32_t x, n, from, step;
};
std::vector<ColumnRun> ColumnRuns(const std::vector<int32_t>& cols) {
    std::vector<ColumnRun> runs;
    const int32_t w = static_cast<int32_t>(cols.size());
    for (int32_t x = 0; x < w;) {
        const int32_t step = x + 1 < w && cols[size_t(x) + 1] == cols[size_t(x)] + 1 ? 1 : 0;
        int32_t n = 1;
        while (x + n < w && cols[size_t(x + n)] == cols[size_t(x)] + step * n) ++n;
        runs.push_back({x, n, cols[size_t(x)], step});
        x += n;
    }
    return runs;
}

// Moves the image into the layer, then sets every image row from
// row(own, partner, out): own the layer's copy of the row, partner the
// pixels P(x + dx, y + dy) of the row side by side, out the image row, every
// byte of which row writes.
template <class RowFn>
void ForEachPair(int64_t dx, int64_t dy, RowFn row) {
    g_progressStep = RowProgressStep();
    const bool wrap = g_seamless == 1;
    const std::vector<ColumnRun> runs = ColumnRuns(ShiftMap(g_canvasWidth, dx, wrap));
    const std::vector<int32_t> rows = ShiftMap(g_canvasHeight, dy, wrap);
    MoveImageToLayer();
    ForEachRowBand(g_canvasHeight, g_imageStride, [&](int32_t y0, int32_t y1) {
        std::vector<uint32_t> line(static_cast<size_t>(g_canvasWidth));
        for (int32_t y = y0; y < y1; ++y) {
            const uint32_t* other = reinterpret_cast<const uint32_t*>(g_layer + g_rowOffsets[rows[size_t(y)]]);
            for (const ColumnRun& r : runs) {
                if (r.step) std::memcpy(&line[size_t(r.x)], other + r.from, size_t(r.n) * 4);
                else std::fill_n(&line[size_t(r.x)], r.n, other[r.from]);
            }
            row(g_layer + g_rowOffsets[y], reinterpret_cast<const uint8_t*>(line.data()), g_image + g_rowOffsets[y]);
        }
    });
}

// ---------------------------------------------------------------- Edge

// Edge's bytes b .. end - 1 of a row, byte 3 of every pixel kept: a plain
// loop over 32-bit lanes, which the compiler turns into vectors of the form
// it is compiled for.
struct EdgeBytes {
    template <bool Darken>
    [[gnu::always_inline]] static void Loop(const uint8_t* __restrict own, const uint8_t* __restrict partner,
                                            uint8_t* __restrict out, int64_t b, int64_t end, uint32_t m, int32_t shift) {
        for (int64_t i = b; i < end; ++i) {
            const uint32_t c = own[i], o = partner[i];
            const uint32_t v = ByteGain::Apply<Darken>(c, c > o ? c - o : o - c, m, shift);
            // The byte's place in its pixel from the low byte of i: a lane of
            // bytes, not of 64-bit indices, in the vector form.
            out[i] = (static_cast<uint8_t>(i) & 3) == 3 ? own[i] : static_cast<uint8_t>(v);
        }
    }
    template <int N>
    [[gnu::always_inline]] static int Run(const uint8_t* own, const uint8_t* partner, uint8_t* out, int64_t b,
                                          int64_t end, ByteGain gain) {
        if (gain.darken) Loop<true>(own, partner, out, b, end, gain.m, gain.shift);
        else Loop<false>(own, partner, out, b, end, gain.m, gain.shift);
        return 0;
    }
};

void RunEdge(EffectRecord& record) {
    const EdgeRecord& r = RecordAs<EdgeRecord>(record);
    // 0.1 as the single-precision constant.
    const ByteGain gain(static_cast<float>(r.amount * double(0.1f)));
    const int64_t stride = g_imageStride;
    ForEachPair(r.xOffset, r.yOffset, [&](const uint8_t* own, const uint8_t* partner, uint8_t* out) {
        RunWidest<EdgeBytes>(own, partner, out, int64_t(0), stride, gain);
    });
}

// ---------------------------------------------------------------- Bump

void RunBump(EffectRecord& record) {
    const BumpRecord& r = RecordAs<BumpRecord>(record);
    // The Shade row of every difference a - c, formed in 64 bits.
    std::vector<int32_t> level(511);
    for (int d = -255; d <= 255; ++d)
        level[size_t(d + 255)] = ClampByte(int64_t(d) * r.contrast + r.brightness);
    const int64_t stride = g_imageStride;
    ForEachPair(r.depth, r.depth, [&](const uint8_t* own, const uint8_t* partner, uint8_t* out) {
        for (int64_t b = 0; b < stride; ++b)
            out[b] = (b & 3) != 3 ? g_shadeTable[level[size_t(partner[b] - own[b] + 255)]][own[b]] : own[b];
    });
}

// ---------------------------------------------------------------- Emboss

// The brightness tables as multiplications: trunc(v x 0.246) and the others
// are (v x m) >> 16 for every byte v with the right m, found once and
// checked against the tables over all 256 values; a table without one is
// read as it is.
struct BrightnessWeights {
    uint32_t red = 0, green = 0, blue = 0;
    bool exact = false;
    BrightnessWeights() {
        auto find = [](const uint8_t* table, uint32_t& m) {
            for (m = uint32_t(table[255]) * 256; m < (uint32_t(table[255]) + 1) * 257; ++m) {
                bool all = true;
                for (uint32_t v = 0; v < 256 && all; ++v) all = ((v * m) >> 16) == table[v];
                if (all) return true;
            }
            return false;
        };
        exact = find(g_weightRed, red) && find(g_weightGreen, green) && find(g_weightBlue, blue);
    }
};

// The height map cells of one image row: the brightness of each pixel.
struct BrightnessRow {
    template <int N>
    [[gnu::always_inline]] static int Run(const BrightnessWeights& k, const uint8_t* __restrict p,
                                          uint8_t* __restrict cells, int64_t w) {
        if (!k.exact) {
            for (int64_t x = 0; x < w; ++x)
                cells[x] = static_cast<uint8_t>(g_weightRed[p[4 * x + 2]] + g_weightGreen[p[4 * x + 1]] +
                                                g_weightBlue[p[4 * x]]);
            return 0;
        }
        const uint32_t r = k.red, g = k.green, b = k.blue;
        for (int64_t x = 0; x < w; ++x)
            cells[x] = static_cast<uint8_t>(((p[4 * x + 2] * r) >> 16) + ((p[4 * x + 1] * g) >> 16) +
                                            ((p[4 * x] * b) >> 16));
        return 0;
    }
};

struct EmbossLight {
    int32_t lx, ly, nzLz, nzSq, flatShade;
};

// One image row of Emboss from the map rows y (top), y + 1, y + 2 and
// y + D + 1 (bottom, its own pointer): the shade of every pixel, then its
// colour bytes scaled by it. Every step is done for every pixel and only the
// results are chosen, so that the loop becomes vectors.
struct EmbossRow {
    template <int N>
    [[gnu::always_inline]] static int Run(const EmbossLight& l, const uint8_t* __restrict top,
                                          const uint8_t* __restrict bottom, int64_t stride, int64_t D, int64_t w,
                                          uint8_t* __restrict img) {
        const uint8_t* mid = top + stride;
        const uint8_t* low = mid + stride;
        for (int64_t x = 0; x < w; ++x) {
            const int32_t nx = top[x - 1] + mid[x - 1] + low[x - 1] - top[x + D] - mid[x + D] - low[x + D];
            const int32_t ny = bottom[x - 1] + bottom[x] + bottom[x + 1] - top[x - 1] - top[x] - top[x + 1];
            const bool flat = nx == 0 && ny == 0;
            const int32_t ndotl = nx * l.lx + ny * l.ly + l.nzLz;
            // Off the flat case the root is at least 1, so the quotient fits.
            const double root = std::sqrt(double(flat ? 1 : nx * nx + ny * ny + l.nzSq));
            const int32_t lit = static_cast<int32_t>(double(ndotl) / root);
            const uint32_t shade = uint32_t(flat ? l.flatShade : (ndotl < 0 ? 0 : lit));
            for (int ch = 0; ch < 3; ++ch)
                img[4 * x + ch] = static_cast<uint8_t>((img[4 * x + ch] * shade) >> 8);
        }
        return 0;
    }
};

void RunEmboss(EffectRecord& record) {
    const EmbossRecord& r = RecordAs<EmbossRecord>(record);
    const uint8_t* source = g_image;
    if (r.useMap != 0) {
        uint8_t* map = BufferAt(r.bufferIndex);
        if (!map) return;
        source = g_selectedBuffer = map;
    }
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    const int64_t D = r.distance;
    const int32_t contrast = r.contrast == 0 ? 1 : r.contrast;
    // The height map: W + 2 bytes a row (a border byte at each end), rows
    // 0 .. H + D + 1. Reads past a row's end run on into the next row.
    const int64_t mapStride = w + 2;
    std::vector<uint8_t> map(static_cast<size_t>(mapStride * (h + D + 2)));
    const bool wrap = g_seamless == 1;
    const BrightnessWeights weights;
    ForEachBand(static_cast<int32_t>(h), RowsPerBand(g_imageStride), [&](int32_t y0, int32_t y1) {
        for (int64_t j = y0; j < y1; ++j) {
            uint8_t* cells = map.data() + j * mapStride + 1;
            RunWidest<BrightnessRow>(weights, source + g_rowOffsets[j], cells, w);
            cells[-1] = wrap ? cells[w - 1] : cells[0];
            cells[w] = wrap ? cells[0] : cells[w - 1];
        }
    });
    for (int64_t j = h; j < h + D + 2; ++j) {
        const int64_t from = wrap ? j % h : h - 1;
        std::copy_n(map.data() + from * mapStride, mapStride, map.data() + j * mapStride);
    }
    const double az = r.angle * kRadiansPerDegree, el = r.elevation * kRadiansPerDegree;
    const int32_t lx = TruncToInt32(std::cos(az) * std::cos(el) * 255.9);
    const int32_t ly = TruncToInt32(std::sin(az) * std::cos(el) * 255.9);
    const int32_t lz = TruncToInt32(std::sin(double(static_cast<float>(el))) * 255.9);
    const int32_t nz = 1530 / contrast;
    const int32_t nzSq = nz * nz, nzLz = nz * lz;
    // An elevation outside 0..180 turns Lz negative: a shade below 0 counts as 0.
    const int32_t flatShade = std::max(lz, 0);
    g_progressStep = RowProgressStep();
    const EmbossLight light{lx, ly, nzLz, nzSq, flatShade};
    ForEachImageRow([&](int32_t y) {
        // Cell (i, j) of the map is byte j x mapStride + i + 1.
        const uint8_t* row = map.data() + int64_t(y) * mapStride + 1;
        RunWidest<EmbossRow>(light, row, row + (D + 1) * mapStride, mapStride, D, w, g_image + g_rowOffsets[y]);
    });
}

// ---------------------------------------------------------------- Maximum, Minimum, Median

// An image of more than this many bytes is written past the caches by the
// neighbour passes: it would not stay in them anyway, and a store that goes
// straight to memory does not read the line first.
constexpr int64_t kStreamBytes = int64_t(16) << 20;
bool StreamImageWrites() { return g_imageBytes > kStreamBytes; }

// v stored at p (a whole multiple of its size) past the caches: the
// instruction of the vector's own form, which the kernel's form has.
template <class V>
[[gnu::always_inline]] inline void StreamVec(void* p, V v) {
#if defined(__clang__)
    // Clang checks an asm operand against the function's own target, not the
    // kernel's it is inlined into; its builtin picks the form where it lands.
    __builtin_nontemporal_store(v, static_cast<V*>(p));
#elif defined(__x86_64__)
    V& at = *static_cast<V*>(p);
    if constexpr (sizeof(V) == 16) asm volatile("movntdq %1, %0" : "=m"(at) : "x"(v));
    else asm volatile("vmovntdq %1, %0" : "=m"(at) : "v"(v));
#else
    StoreVec(p, v);
#endif
}

// Orders the stores past the caches before what follows (the end of a band).
inline void StreamFence() {
#if defined(__x86_64__)
    __builtin_ia32_sfence();
#endif
}

// One pass of a filter whose row y reads the rows just above and below it
// as they were before the pass: moves the image into the layer and sets
// every image row from row(y, up, own, down, out), with own the layer's
// copy of row y, up and down the layer rows above and below (for row 0 the
// row `upOfFirst`, for the last row the row `downOfLast`) and out the image
// row, every byte of which row writes.
template <class RowFn>
void ThreeRowPass(int32_t upOfFirst, int32_t downOfLast, RowFn&& row) {
    const int32_t h = g_canvasHeight;
    MoveImageToLayer();
    ForEachRowBand(h, g_imageStride, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            const uint8_t* own = g_layer + g_rowOffsets[y];
            row(y, g_layer + g_rowOffsets[y > 0 ? y - 1 : upOfFirst], own,
                g_layer + g_rowOffsets[y < h - 1 ? y + 1 : downOfLast], g_image + g_rowOffsets[y]);
        }
        StreamFence();
    });
}

struct Largest {
    template <class V>
    [[gnu::always_inline]] static V Pick(V a, V b, V c, V d, V e) {
        return MaxOf(MaxOf(MaxOf(a, b), MaxOf(c, d)), e);
    }
};
struct Smallest {
    template <class V>
    [[gnu::always_inline]] static V Pick(V a, V b, V c, V d, V e) {
        return MinOf(MinOf(MinOf(a, b), MinOf(c, d)), e);
    }
};
// The third smallest of five.
struct Middle {
    template <class V>
    [[gnu::always_inline]] static V Pick(V a, V b, V c, V d, V e) {
        const V f = MaxOf(MinOf(a, b), MinOf(c, d));
        const V g = MinOf(MaxOf(a, b), MaxOf(c, d));
        return MaxOf(MinOf(e, MaxOf(f, g)), MinOf(f, g));
    }
};

// Bytes b .. end - 1 of a row between its first and last pixel, a vector
// at a time: out = pick(own, next pixel, below, previous pixel, above), byte
// 3 kept. The last vector may overlap the one before (out is not read); so
// may the first when `stream` is set, after which the vectors start on whole
// multiples of their size and are stored past the caches. Returns where it
// stopped: b when the bytes are fewer than a vector.
template <class Op>
struct FiveNeighbours {
    template <int N>
    [[gnu::always_inline]] static int64_t Run(const uint8_t* up, const uint8_t* own, const uint8_t* down, uint8_t* out,
                                              int64_t b, int64_t end, bool stream) {
        using V = typename Vec<N>::Bytes;
        if (end - b < N) return b;
        auto at = [&](int64_t i) {
            const V c = LoadVec<V>(own + i);
            const V v = Op::Pick(c, LoadVec<V>(own + i + 4), LoadVec<V>(down + i), LoadVec<V>(own + i - 4),
                                 LoadVec<V>(up + i));
            return KeepByte3<N>(v, c);
        };
        if (stream) {
            StoreVec(out + b, at(b));
            b += static_cast<int64_t>(-reinterpret_cast<uintptr_t>(out + b) & uintptr_t(N - 1));
            for (; b + N <= end; b += N) StreamVec(out + b, at(b));
        }
        for (; b + N <= end; b += N) StoreVec(out + b, at(b));
        if (b < end) StoreVec(out + end - N, at(end - N));
        return end;
    }
};

// A row of Maximum, Minimum or Median: the pixels between the first and the
// last in vectors, those two by `edge` (b is a byte 0..2 of the first or the
// last pixel, the same pixel when the row has one), byte 3 copied from own.
template <class Op, class Edge>
void FiveNeighbourRow(const uint8_t* up, const uint8_t* own, const uint8_t* down, uint8_t* out, bool stream, Edge edge) {
    const int64_t stride = g_imageStride;
    for (int64_t b = 0; b < std::min<int64_t>(3, stride); ++b) edge(b);
    out[3] = own[3];
    int64_t b = 4;
    if (stride > 8) b = RunWidest<FiveNeighbours<Op>>(up, own, down, out, b, stride - 4, stream);
    for (; b < stride - 4; ++b)
        out[b] = (b & 3) != 3 ? Op::Pick(own[b], own[b + 4], down[b], own[b - 4], up[b]) : own[b];
    for (b = std::max<int64_t>(4, stride - 4); b < stride - 1; ++b) edge(b);
    out[stride - 1] = own[stride - 1];
}

// Each pass takes the five pixels of the plus sign around a pixel: the
// next and the previous pixel of the row are wrapped or clamped at its ends.
template <class Op>
void RunRank(EffectRecord& record) {
    const RankRecord& r = RecordAs<RankRecord>(record);
    const int32_t n = std::max(r.amount, 0);
    if (n == 0) return;
    g_progressStep = static_cast<float>(32.0 / g_canvasHeight / n);
    const bool wrap = g_seamless == 1, stream = StreamImageWrites();
    const int32_t h = g_canvasHeight;
    const int64_t stride = g_imageStride;
    for (int32_t pass = 0; pass < n; ++pass)
        ThreeRowPass(wrap ? h - 1 : 0, wrap ? 0 : h - 1,
                     [&](int32_t, const uint8_t* up, const uint8_t* own, const uint8_t* down, uint8_t* out) {
                         FiveNeighbourRow<Op>(up, own, down, out, stream, [&](int64_t b) {
                             const int64_t left = b >= 4 ? b - 4 : (wrap ? b + stride - 4 : b);
                             const int64_t right = b < stride - 4 ? b + 4 : (wrap ? b - stride + 4 : b);
                             out[b] = Op::Pick(own[b], own[right], down[b], own[left], up[b]);
                         });
                     });
}

// The pixel itself, the one below (the last row: itself), the one above
// (row 0: the last row), the next and the previous in memory order (across
// row ends; the first and the last pixel of the image use themselves).
void RunMedian(EffectRecord&) {
    g_progressStep = RowProgressStep();
    const int32_t h = g_canvasHeight;
    const int64_t stride = g_imageStride;
    const bool stream = StreamImageWrites();
    ThreeRowPass(h - 1, h - 1, [&](int32_t y, const uint8_t* up, const uint8_t* own, const uint8_t* down, uint8_t* out) {
        FiveNeighbourRow<Middle>(up, own, down, out, stream, [&](int64_t b) {
            const uint8_t next = b + 4 < stride ? own[b + 4] : (y < h - 1 ? down[b + 4 - stride] : own[b]);
            const uint8_t prev = b >= 4 ? own[b - 4] : (y > 0 ? up[b + stride - 4] : own[b]);
            out[b] = Middle::Pick(own[b], down[b], up[b], next, prev);
        });
    });
}

// ---------------------------------------------------------------- tables

constexpr WordDesc kBlurWords[] = {
    RunAtMost(VE_WORD(BlurRecord, softBlur, 1), kMostBlurPasses),
    RunAtMost(VE_WORD(BlurRecord, hardBlur, 0), kMostBlurPasses),
};
constexpr WordDesc kGaussianBlurWords[] = {
    RunAtMost(VE_WORD(GaussianBlurRecord, radius, 1), kMostGaussianRadius),
    VE_WORD(GaussianBlurRecord, roughness, 50),
    VE_WORD(GaussianBlurRecord, poorQuality, 1),
};
constexpr WordDesc kUnsharpMaskWords[] = {
    VE_WORD(UnsharpMaskRecord, amount, 1),
    RunAtMost(VE_WORD(UnsharpMaskRecord, radius, 1), kMostUnsharpPasses),
    VE_WORD(UnsharpMaskRecord, threshold, 0),
};
constexpr WordDesc kMotionBlurWords[] = {
    VE_WORD(MotionBlurRecord, length, 5, ClampAtMostUnsigned(Dim::Small, 2, 0)),
    VE_WORD(MotionBlurRecord, angle, 90),
};
constexpr WordDesc kEdgeWords[] = {
    VE_WORD(EdgeRecord, amount, 25),
    VE_WORD(EdgeRecord, xOffset, 0, ClampAtMostUnsigned(Dim::Width, 1, -1)),
    VE_WORD(EdgeRecord, yOffset, 0, ClampAtMostUnsigned(Dim::Height, 1, -1)),
};
constexpr WordDesc kBumpWords[] = {
    VE_WORD(BumpRecord, brightness, 128),
    VE_WORD(BumpRecord, contrast, 1),
    VE_WORD(BumpRecord, depth, 1),
};
constexpr WordDesc kEmbossWords[] = {
    VE_WORD(EmbossRecord, contrast, 8),     VE_WORD(EmbossRecord, angle, 45),
    VE_WORD(EmbossRecord, elevation, 100),  VE_WORD(EmbossRecord, useMap, 0),
    // At least 0 for the run as well: the height map has D + 2 rows more.
    RunWithin(VE_WORD(EmbossRecord, distance, 1), 0, kMostEmbossDistance),
    VE_WORD(EmbossRecord, bufferIndex, 0),
};
constexpr WordDesc kRankWords[] = {RunAtMost(VE_WORD(RankRecord, amount, 1), kMostRankPasses)};
constexpr WordDesc kMedianWords[] = {VE_WORD(NoParameterRecord, unused, 0)};

constexpr KindDesc kFilterKinds[] = {
    Kind<BlurRecord, kBlurWords>(kBlurId, RunBlur),
    Kind<GaussianBlurRecord, kGaussianBlurWords>(kGaussianBlurId, RunGaussianBlur),
    Kind<UnsharpMaskRecord, kUnsharpMaskWords>(kUnsharpMaskId, RunUnsharpMask),
    Kind<MotionBlurRecord, kMotionBlurWords>(kMotionBlurId, RunMotionBlur),
    Kind<EdgeRecord, kEdgeWords>(kEdgeId, RunEdge),
    Kind<BumpRecord, kBumpWords>(kBumpId, RunBump),
    Kind<EmbossRecord, kEmbossWords>(kEmbossId, RunEmboss),
    Kind<RankRecord, kRankWords>(kMaximumId, RunRank<Largest>),
    Kind<RankRecord, kRankWords>(kMinimumId, RunRank<Smallest>),
    Kind<NoParameterRecord, kMedianWords>(kMedianId, RunMedian),
};

}  // namespace

std::span<const KindDesc> FilterKinds() { return kFilterKinds; }
