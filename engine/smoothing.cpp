#include "smoothing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "composite.h"
#include "executor.h"
#include "fixmath.h"
#include "imagestore.h"

int32_t g_gaussKernel[kGaussKernelSize];

namespace {

// The largest radius whose window (2 x (radius + 1) taps) fits the kernel.
constexpr int32_t kMaxRadius = kGaussKernelSize / 2 - 1;

// A negative radius (only a hand-made record carries one) counts as 0, one
// above the kernel's room as the largest; neither is written anywhere.
int32_t RunRadius(int32_t radius) { return std::clamp(radius, 0, kMaxRadius); }

float Square(float x) { return x * x; }

enum class Form { Soft, Hard };

// One pass in place. Rows top to bottom, bytes left to right, each new value
// written at once: a byte's left and upper neighbours are already new when
// they lie inside the image, its right and lower ones still old. At the
// wrapped edges the reads fall where they fall in the plane, which gives
// exactly the mix of old and new values that a pass in place gives.
template <Form F, bool Wrap>
void OnePass(uint8_t* plane) {
    const int32_t h = g_canvasHeight, stride = g_imageStride;
    for (int32_t y = 0; y < h; ++y) {
        StepProgress();
        uint8_t* row = plane + g_rowOffsets[y];
        const uint8_t* up = y > 0 ? row - stride : (Wrap ? plane + g_rowOffsets[h - 1] : row);
        const uint8_t* down = y < h - 1 ? row + stride : (Wrap ? plane : row);
        auto put = [&](int32_t b, int32_t left, int32_t right) {
            const int32_t c = row[b];
            const int32_t s = left + right + up[b] + down[b];
            int32_t v;
            if constexpr (F == Form::Hard) v = s >> 2;
            else if constexpr (Wrap) v = (s >> 3) + (c >> 1);
            else v = ((s >> 2) + c) >> 1;
            row[b] = static_cast<uint8_t>(v);
        };
        // Bytes of the first and last pixel (the same pixel when w is 1).
        auto edge = [&](int32_t b) {
            const int32_t left = b >= 4 ? row[b - 4] : (Wrap ? row[b + stride - 4] : row[b]);
            const int32_t right = b < stride - 4 ? row[b + 4] : (Wrap ? row[b - stride + 4] : row[b]);
            put(b, left, right);
        };
        const int32_t firstEnd = std::min(4, stride);
        for (int32_t b = 0; b < firstEnd; ++b) edge(b);
        for (int32_t b = 4; b < stride - 4; ++b) put(b, row[b - 4], row[b + 4]);
        for (int32_t b = std::max(4, stride - 4); b < stride; ++b) edge(b);
    }
}

template <Form F>
void Passes(uint8_t* plane, int32_t passes) {
    const bool wrap = g_seamless == 1;
    for (int32_t p = 0; p < passes; ++p) {
        if (wrap) OnePass<F, true>(plane);
        else OnePass<F, false>(plane);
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

// floor(s / d) for every s below 2^27 by one multiplication: with
// k = 27 + ceil(log2 d) and m = ceil(2^k / d) the rounding error of m stays
// below what could carry the product into the next integer. The blur sums
// stay below 2^27 (at most 1024 taps x 256 x 255).
struct Divider {
    uint64_t m;
    int k;
    explicit Divider(uint32_t d) {
        int l = 0;
        while ((uint64_t(1) << l) < d) ++l;
        k = 27 + l;
        m = ((uint64_t(1) << k) + d - 1) / d;
    }
    uint8_t operator()(int32_t s) const { return static_cast<uint8_t>((uint64_t(uint32_t(s)) * m) >> k); }
};

// One line (a row or a column) of the layer gathered into three channel
// arrays over the whole window reach, so the filters index it directly.
// 16-bit entries keep a line small; the sums are formed in 32 bits.
struct Line {
    std::vector<int16_t> c[3];
    explicit Line(size_t n) {
        for (auto& v : c) v.resize(n);
    }
    void Gather(const uint8_t* first, ptrdiff_t step, const std::vector<int32_t>& map) {
        for (size_t k = 0; k < map.size(); ++k) {
            const uint8_t* p = first + map[k] * step;
            c[0][k] = p[0];
            c[1][k] = p[1];
            c[2][k] = p[2];
        }
    }
};

// The two separable passes of GaussianBlur and BoxBlur: rows, then columns,
// each reading a fresh copy of the image in g_layer. filter(line, out, n)
// writes the n results of one line (bytes 0..2 at out, out + step, ...).
template <class Filter>
void SeparablePasses(int32_t reach, Filter filter) {
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    const ptrdiff_t pixel = 4;
    FastCopy(g_layer, g_image, static_cast<size_t>(g_imageBytes));
    const std::vector<int32_t> columns = WindowMap(w, reach);
    Line line(columns.size());
    for (int32_t y = 0; y < h; ++y) {
        StepProgress();
        line.Gather(g_layer + g_rowOffsets[y], pixel, columns);
        filter(line, g_image + g_rowOffsets[y], pixel, w);
    }
    FastCopy(g_layer, g_image, static_cast<size_t>(g_imageBytes));
    // Columns go a block at a time through small column buffers, so that
    // the plane is read and written row by row rather than down each column.
    constexpr int32_t kBlock = 16;
    const std::vector<int32_t> rows = WindowMap(h, reach);
    std::vector<Line> block(kBlock, Line(rows.size()));
    std::vector<uint8_t> results(size_t(kBlock) * size_t(h) * pixel);
    for (int32_t x0 = 0; x0 < w; x0 += kBlock) {
        const int32_t count = std::min(kBlock, w - x0);
        for (size_t k = 0; k < rows.size(); ++k) {
            const uint8_t* p = g_layer + g_rowOffsets[rows[k]] + x0 * pixel;
            for (int32_t i = 0; i < count; ++i, p += pixel)
                for (int ch = 0; ch < 3; ++ch) block[size_t(i)].c[ch][k] = p[ch];
        }
        for (int32_t i = 0; i < count; ++i) {
            StepProgress();
            filter(block[size_t(i)], results.data() + size_t(i) * size_t(h) * pixel, pixel, h);
        }
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* out = g_image + g_rowOffsets[y] + x0 * pixel;
            for (int32_t i = 0; i < count; ++i, out += pixel) {
                const uint8_t* r = results.data() + (size_t(i) * size_t(h) + size_t(y)) * pixel;
                out[0] = r[0], out[1] = r[1], out[2] = r[2];
            }
        }
    }
}

}  // namespace

void BlurPass(uint8_t* plane, int32_t passes) { Passes<Form::Soft>(plane, passes); }

void HardBlurPass(uint8_t* plane) { Passes<Form::Hard>(plane, 1); }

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
    const Divider bySum(static_cast<uint32_t>(BuildGaussKernel(radius, roughness)));
    // The weights are at most 256 (a negative roughness counts as 0).
    int16_t weights[kGaussKernelSize];
    for (int32_t j = 0; j < n; ++j) weights[j] = static_cast<int16_t>(g_gaussKernel[j]);
    // Taps d = -w .. w - 1 around x: line index x + j for weight j. The
    // three channels are summed side by side.
    SeparablePasses(w, [&](const Line& line, uint8_t* out, ptrdiff_t step, int32_t count) {
        const int16_t *c0 = line.c[0].data(), *c1 = line.c[1].data(), *c2 = line.c[2].data();
        for (int32_t x = 0; x < count; ++x, out += step) {
            int32_t s0 = 0, s1 = 0, s2 = 0;
            for (int32_t j = 0; j < n; ++j) {
                const int32_t k = weights[j];
                s0 += k * c0[x + j];
                s1 += k * c1[x + j];
                s2 += k * c2[x + j];
            }
            out[0] = bySum(s0);
            out[1] = bySum(s1);
            out[2] = bySum(s2);
        }
    });
}

void BoxBlur(int32_t radius) {
    const int32_t w = RunRadius(radius) + 1, n = 2 * w;
    const Divider byCount(static_cast<uint32_t>(n));
    // Running sums over the window x - w .. x + w - 1 (line indices x .. x + n - 1).
    SeparablePasses(w, [&](const Line& line, uint8_t* out, ptrdiff_t step, int32_t count) {
        for (int ch = 0; ch < 3; ++ch) {
            const int16_t* src = line.c[ch].data();
            int32_t s = 0;
            for (int32_t j = 0; j < n; ++j) s += src[j];
            uint8_t* o = out + ch;
            for (int32_t x = 0; x < count; ++x, o += step) {
                if (x > 0) s += src[x + n - 1] - src[x - 1];
                *o = byCount(s);
            }
        }
    });
}
