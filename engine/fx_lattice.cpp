// Colour lattice generators. Perlin Noise interpolates one lattice of random
// node colours over cells of the record's size; Fractal Plasma adds seven
// octaves, each with cells half the size and half the weight of the one
// before. "Normal" interpolates bilinearly with linear weights, "Good" with
// cosine weights, "Best" bicubically.
#include <cmath>
#include <numbers>
#include <vector>

#include "catalogue.h"
#include "composite.h"
#include "executor.h"
#include "fixmath.h"
#include "fx_lattice.h"
#include "generators.h"
#include "imagestore.h"
#include "kinds.h"
#include "parallel.h"
#include "random.h"

ColorLattice g_colorLattice;
int32_t g_latticeWidth = 0;
int32_t g_latticeHeight = 0;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kFractalNodes = 130;
constexpr int32_t kPerlinNodes = 66;
constexpr int kOctaves = 7;

// The weight t(i, n) of position i of n: linear for Normal, cosine otherwise.
inline double Weight(int32_t quality, int64_t i, int64_t n) {
    if (quality == kQualityNormal) return static_cast<double>(i) / static_cast<double>(n);
    return (1 - std::cos(static_cast<double>(i) * kPi / static_cast<double>(n))) * 0.5;
}

// Cells of one lattice over the canvas: W x H cells of cw x ch pixels, the
// last column and row widened to the canvas edge.
struct CellGrid {
    int64_t W, H, cw, ch, lastCw, lastCh;

    CellGrid(int64_t cellWidth, int64_t cellHeight)
        : W(g_canvasWidth / cellWidth), H(g_canvasHeight / cellHeight), cw(cellWidth), ch(cellHeight),
          lastCw(g_canvasWidth - (W - 1) * cellWidth), lastCh(g_canvasHeight - (H - 1) * cellHeight) {}
    int64_t CellWidth(int64_t cx) const { return cx == W - 1 ? lastCw : cw; }
};

// The weights of the positions 0 .. n - 1 across (or down) a cell n pixels
// long: t(i, n) in double precision, T = float(t) and U = float(1 - t) (1 - t
// formed before t is rounded) for the bilinear columns, and the running float
// sum of float(1 / n) that the bicubic walk steps by.
struct AxisWeights {
    std::vector<double> exact;
    std::vector<float> t, u, running;

    AxisWeights(int32_t quality, int64_t n) {
        if (n <= 0) return;
        const size_t count = static_cast<size_t>(n);
        exact.resize(count);
        t.resize(count);
        u.resize(count);
        running.resize(count);
        const float inc = static_cast<float>(1.0 / static_cast<double>(n));
        float v = 0;
        for (size_t c = 0; c < count; ++c) {
            exact[c] = Weight(quality, static_cast<int64_t>(c), n);
            t[c] = static_cast<float>(exact[c]);
            u[c] = static_cast<float>(1 - exact[c]);
            running[c] = v;
            v = static_cast<float>(static_cast<double>(v) + inc);
        }
    }
};

// The weights of every cell width and height of a grid.
struct GridWeights {
    AxisWeights column, lastColumn, row, lastRow;
    GridWeights(const CellGrid& g, int32_t quality)
        : column(quality, g.cw), lastColumn(quality, g.lastCw), row(quality, g.ch), lastRow(quality, g.lastCh) {}
};

// How an interpolated value lands in its layer byte: Fractal Plasma adds it
// scaled by the octave's amplitude (8 bits kept), Perlin Noise writes it.
struct Store {
    bool add;
    int32_t amplitude;
    uint8_t Bilinear(uint8_t old, double value) const {
        if (!add) return static_cast<uint8_t>(TruncToInt32(value));
        return static_cast<uint8_t>(TruncToInt32(value * amplitude * (1.0 / 256) + old));
    }
    uint8_t Bicubic(uint8_t old, int32_t v) const {
        if (!add) return static_cast<uint8_t>(v);
        return static_cast<uint8_t>(old + TruncToInt32(static_cast<double>(v) * amplitude * (1.0 / 256)));
    }
};

// Interpolates pixel row y of the lattice into the layer. Every pixel is a
// function of the nodes and its place alone, so rows may be drawn in any
// order. `columns` is room for the bicubic column values of one row.
void LatticeRow(const CellGrid& g, int32_t quality, const GridWeights& gw, int64_t y, const Store& store,
                std::vector<float>& columns) {
    const int64_t cy = y / g.ch < g.H - 1 ? y / g.ch : g.H - 1;
    const size_t r = static_cast<size_t>(y - cy * g.ch);
    const AxisWeights& rowWeights = cy == g.H - 1 ? gw.lastRow : gw.row;
    uint8_t* row = g_layer + g_rowOffsets[y];
    if (quality == kQualityBest) {
        // The cubic down lattice column x (-1 .. W + 1) at ty, for each
        // channel; neighbouring cells share three of their four columns.
        const float ty = rowWeights.running[r];
        const int32_t yy = static_cast<int32_t>(cy);
        columns.resize(static_cast<size_t>(g.W + 3) * 3);
        for (int64_t x = -1; x <= g.W + 1; ++x)
            for (int k = 0; k < 3; ++k) {
                const int32_t xx = static_cast<int32_t>(x);
                columns[static_cast<size_t>(x + 1) * 3 + k] = static_cast<float>(
                    CubicInterpolate(LatticeAt(xx, yy - 1, k), LatticeAt(xx, yy, k), LatticeAt(xx, yy + 1, k),
                                     LatticeAt(xx, yy + 2, k), ty));
            }
    }
    for (int64_t cx = 0; cx < g.W; ++cx) {
        const AxisWeights& weights = cx == g.W - 1 ? gw.lastColumn : gw.column;
        const int64_t n = g.CellWidth(cx);
        uint8_t* p = row + cx * g.cw * 4;
        if (quality == kQualityBest) {
            const float* col = columns.data() + cx * 3;  // columns cx - 1 .. cx + 2
            for (int64_t c = 0; c < n; ++c, p += 4) {
                const float tx = weights.running[static_cast<size_t>(c)];
                for (int k = 0; k < 3; ++k) {
                    const int32_t v = ClampInt(
                        TruncToInt32(CubicInterpolate(col[k], col[3 + k], col[6 + k], col[9 + k], tx)), 0, 255);
                    p[k] = store.Bicubic(p[k], v);
                }
            }
        } else {
            // The nodes are read directly: the seamless copies provide the wrap.
            const uint8_t* n00 = g_colorLattice.Node(cx, cy);
            const uint8_t* n10 = g_colorLattice.Node(cx + 1, cy);
            const uint8_t* n01 = g_colorLattice.Node(cx, cy + 1);
            const uint8_t* n11 = g_colorLattice.Node(cx + 1, cy + 1);
            const double s = rowWeights.exact[r];
            float left[3], right[3];
            for (int k = 0; k < 3; ++k) {
                left[k] = static_cast<float>(s * n01[k] + (1 - s) * n00[k]);
                right[k] = static_cast<float>(s * n11[k] + (1 - s) * n10[k]);
            }
            for (int64_t c = 0; c < n; ++c, p += 4) {
                const double t = weights.t[static_cast<size_t>(c)], u = weights.u[static_cast<size_t>(c)];
                for (int k = 0; k < 3; ++k) p[k] = store.Bilinear(p[k], right[k] * t + left[k] * u);
            }
        }
    }
}

void InterpolateLattice(const CellGrid& g, int32_t quality, const Store& store) {
    if (g.W <= 0 || g.H <= 0) return;
    const GridWeights weights(g, quality);
    // Rows are split over threads; Fractal Plasma's octaves stay in order.
    ForEachBand(g_canvasHeight, RowsPerBand(g_imageStride), [&](int32_t y0, int32_t y1) {
        std::vector<float> columns;
        for (int64_t y = y0; y < y1; ++y) LatticeRow(g, quality, weights, y, store, columns);
    });
}

// Quality words other than 0 and 2 draw as 1.
inline int32_t RunQuality(int32_t q) { return q == kQualityNormal || q == kQualityBest ? q : kQualityGood; }

void RunFractalPlasma(EffectRecord& record) {
    const FractalPlasmaRecord& r = RecordAs<FractalPlasmaRecord>(record);
    LoadComposite(r.composite);
    ClearLayer();
    SetRandomSeed(r.variant);
    SpreadProgressOverItems(kOctaves);
    int32_t cw = g_canvasWidth, ch = g_canvasHeight;
    for (int o = 0; o < kOctaves; ++o) {
        cw = cw / 2 < 2 ? 2 : cw / 2;
        ch = ch / 2 < 2 ? 2 : ch / 2;
        const int32_t amplitude = TruncToInt32(std::pow(2.0, kOctaves - o));
        RenderColorLattice(r.quality, amplitude, cw, ch, r.color.red, r.color.green, r.color.blue, r.fixedColors);
        StepProgress();
    }
    CompositeLayer(g_layer);
}

void RunPerlinNoise(EffectRecord& record) {
    const PerlinNoiseRecord& r = RecordAs<PerlinNoiseRecord>(record);
    LoadComposite(r.composite);
    ClearLayer();
    SetRandomSeed(r.variant);
    // A cell size of 0 after the clamps (a canvas below 2 pixels, or below 64
    // with a stored 0) counts as 1 for the run.
    const CellGrid grid(r.width < 1 ? 1 : r.width, r.height < 1 ? 1 : r.height);
    g_latticeWidth = static_cast<int32_t>(grid.W);
    g_latticeHeight = static_cast<int32_t>(grid.H);
    const double rowStep = 32.0 / g_canvasHeight / static_cast<double>(grid.W);
    g_progressStep = static_cast<float>(rowStep);
    FillColorLattice(kPerlinNodes, r.color, r.fixedColors);
    const int32_t quality = RunQuality(r.quality);
    int32_t steps = static_cast<int32_t>(g_canvasHeight * grid.W);
    if (quality == kQualityBest) {
        g_progressStep = static_cast<float>(rowStep * (1.0 / 3));
        steps *= 3;
    }
    InterpolateLattice(grid, quality, Store{false, 0});
    // One step per row of every cell (and channel, bicubic), as a cell-by-cell
    // walk makes them.
    StepProgressTimes(steps);
    CompositeLayer(g_layer);
}

constexpr WordDesc kFractalPlasmaWords[] = {
    VE_WORD(FractalPlasmaRecord, variant, 0),
    VE_RGB_WORDS(FractalPlasmaRecord, color, 255, 255, 255),
    VE_COMPOSITE_WORDS(FractalPlasmaRecord, composite, kBlendAdd),
    VE_WORD(FractalPlasmaRecord, fixedColors, 0),
    VE_WORD(FractalPlasmaRecord, quality, kQualityGood),
};

// Cells at most w / 2, then at least w / 64, both compared as unsigned.
constexpr WordClamp PerlinCell(Limit most, Dim d) {
    return UpperFirst(WithLower(ClampAtMostUnsigned(most), Limit{d, 1, 64, 0}));
}

constexpr WordDesc kPerlinNoiseWords[] = {
    VE_WORD(PerlinNoiseRecord, variant, 0),
    VE_WORD(PerlinNoiseRecord, width, 64, PerlinCell(kPerlinCellMaxX, Dim::Width)),
    VE_WORD(PerlinNoiseRecord, height, 64, PerlinCell(kPerlinCellMaxY, Dim::Height)),
    VE_RGB_WORDS(PerlinNoiseRecord, color, 255, 255, 255),
    VE_COMPOSITE_WORDS(PerlinNoiseRecord, composite, kBlendAdd),
    VE_WORD(PerlinNoiseRecord, fixedColors, 0),
    VE_WORD(PerlinNoiseRecord, quality, kQualityGood),
};

constexpr KindDesc kLatticeKinds[] = {
    Kind<PerlinNoiseRecord, kPerlinNoiseWords>(kPerlinNoiseId, RunPerlinNoise),
    Kind<FractalPlasmaRecord, kFractalPlasmaWords>(kFractalPlasmaId, RunFractalPlasma),
};

}  // namespace

double CubicInterpolate(float p0, float p1, float p2, float p3, float t) {
    const double a0 = static_cast<double>(p3) - p2 - p0 + p1;
    const double a1 = static_cast<double>(p0) - p1 - a0;
    const double a2 = static_cast<double>(p2) - p0;
    const double t2 = static_cast<double>(t) * t;
    const double t3 = t2 * t;  // (t x t) x t
    return a0 * t3 + a1 * t2 + a2 * t + p1;
}

uint8_t LatticeAt(int32_t x, int32_t y, int32_t k) {
    if (g_seamless == 1) {
        if (x < 0) x += g_latticeWidth;
        if (y < 0) y += g_latticeHeight;
        if (x >= g_latticeWidth) x -= g_latticeWidth;
        if (y >= g_latticeHeight) y -= g_latticeHeight;
    } else {
        if (x < 0) x = 0;
        if (y < 0) y = 0;
    }
    return g_colorLattice.Node(x, y)[k];
}

void FillColorLattice(int32_t n, const Rgb& color, int32_t fixedColors) {
    const int64_t W = g_latticeWidth, H = g_latticeHeight;
    // The plain n x n fill holds the nodes 0 .. W + 1 and 0 .. H + 1 an
    // interpolation reads only while W and H are at most n - 2; finer
    // lattices (Fractal Plasma's last octaves on many common widths, Perlin
    // cells below the panel's minimum) draw as many rows and columns as they
    // read, in the same order, so no node is read that this run did not draw.
    int64_t side = n;
    if (W + 2 > side) side = W + 2;
    if (H + 2 > side) side = H + 2;
    ColorLattice& lattice = g_colorLattice;
    lattice.side = static_cast<int32_t>(side);
    lattice.nodes.resize(static_cast<size_t>(side * side * 3));
    const bool wrap = g_seamless == 1;
    for (int64_t y = 0; y < side; ++y) {
        for (int64_t x = 0; x < side; ++x) {
            uint8_t* node = lattice.Node(x, y);
            if (fixedColors == 0) {
                const Rgb c = RandomItemColor(color);
                node[0] = static_cast<uint8_t>(c.blue);
                node[1] = static_cast<uint8_t>(c.green);
                node[2] = static_cast<uint8_t>(c.red);
            } else {
                // One random darkening of the colour, subtracted.
                const int64_t d = Random(255);
                const int64_t c[3] = {color.blue - d, color.green - d, color.red - d};
                for (int k = 0; k < 3; ++k) node[k] = static_cast<uint8_t>(c[k] < 0 ? 0 : c[k]);
            }
            if (wrap && x == W) {
                const uint8_t* first = lattice.Node(0, y);
                for (int k = 0; k < 3; ++k) node[k] = first[k];
            }
        }
        if (wrap && y == H)
            for (int64_t x = 0; x <= W; ++x)
                for (int k = 0; k < 3; ++k) lattice.Node(x, H)[k] = lattice.Node(x, 0)[k];
    }
}

void RenderColorLattice(int32_t quality, int32_t amplitude, int32_t cellWidth, int32_t cellHeight, int32_t red,
                        int32_t green, int32_t blue, int32_t fixedColors) {
    const CellGrid grid(cellWidth, cellHeight);
    g_latticeWidth = static_cast<int32_t>(grid.W);
    g_latticeHeight = static_cast<int32_t>(grid.H);
    FillColorLattice(kFractalNodes, Rgb{red, green, blue}, fixedColors);
    InterpolateLattice(grid, RunQuality(quality), Store{true, amplitude});
}

std::span<const KindDesc> LatticeKinds() { return kLatticeKinds; }
