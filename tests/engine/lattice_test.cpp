// Fractal Plasma and Perlin Noise: the cubic, the lattice addressing, node
// draws and their counts, the interpolation, tiling, whole pictures and
// records that only a hand-made file can hold.
#include <cmath>
#include <vector>

#include "catalogue.h"
#include "draw_fixture.h"
#include "fx_lattice.h"

using namespace drawtest;

namespace {

constexpr int kPerlin = kPerlinNoiseId, kFractal = kFractalPlasmaId;


std::array<int, 3> NodeBytes(int x, int y) {
    const uint8_t* n = g_colorLattice.Node(x, y);
    return {n[0], n[1], n[2]};
}

// Draws of Random(255) a run made: the generator's next value after the run
// equals the one after that many draws from the seed.
void ExpectDraws(Record& rec, int seamless, int generator, int64_t draws) {
    Render(rec, seamless, generator);
    const int afterRun = Random(1 << 30);
    Replay(rec["variant"], generator);
    for (int64_t i = 0; i < draws; ++i) Random(255);
    EXPECT_EQ(Random(1 << 30), afterRun) << rec.r->effectId << " " << seamless << generator << " " << draws;
}

}  // namespace

TEST(Lattice, CubicInterpolate) {
    EXPECT_EQ(CubicInterpolate(3, 10, 20, 7, 0), 10.0);
    EXPECT_EQ(CubicInterpolate(3, 10, 20, 7, 1), 20.0);
    EXPECT_EQ(CubicInterpolate(0, 10, 20, 30, 0.5f), 15.0);
    // a0, a1, a2 in double from the floats, t cubed as (t x t) x t and the
    // four terms added left to right: Horner's form and a right-to-left sum
    // give other last bits here.
    EXPECT_EQ(CubicInterpolate(0x1.d662cp+7f, 0x1.d95d86p+2f, 0x1.daef64p+6f, 0x1.e11ca8p+7f, 0x1.4c4664p-1f),
              0x1.5b66f3345a2c8p+5);
}

TEST(Lattice, LatticeAtWrapsOrClamps) {
    UseCanvas(20, 20);
    g_colorLattice.side = 8;
    g_colorLattice.nodes.assign(8 * 8 * 3, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) g_colorLattice.Node(x, y)[1] = static_cast<uint8_t>(10 * y + x);
    g_latticeWidth = 5;
    g_latticeHeight = 4;
    g_seamless = 1;
    EXPECT_EQ(LatticeAt(-1, 0, 1), 4);
    EXPECT_EQ(LatticeAt(5, -1, 1), 30);
    EXPECT_EQ(LatticeAt(6, 5, 1), 11);
    EXPECT_EQ(LatticeAt(4, 3, 1), 34);
    g_seamless = 0;
    EXPECT_EQ(LatticeAt(-1, -1, 1), 0);
    EXPECT_EQ(LatticeAt(6, 5, 1), 56);
    EXPECT_EQ(LatticeAt(-1, 2, 1), 20);
    g_seamless = 2;  // only 1 wraps
    EXPECT_EQ(LatticeAt(6, 5, 1), 56);
}

TEST(Lattice, PinnedFirstNodes) {
    UseCanvas(256, 256);
    Record perlin(kPerlin, {{"variant", 1}});
    Render(perlin, 0, 1);
    EXPECT_EQ(NodeBytes(0, 0), (std::array{10, 250, 108}));
    EXPECT_EQ(NodeBytes(1, 0), (std::array{163, 227, 135}));
    // The first octave of Fractal Plasma, on its own.
    Replay(1, 1);
    ClearLayer();
    g_seamless = 0;
    RenderColorLattice(kQualityGood, 128, 128, 128, 255, 255, 255, 0);
    EXPECT_EQ(g_latticeWidth, 2);
    EXPECT_EQ(NodeBytes(0, 0), (std::array{10, 250, 108}));
    EXPECT_EQ(NodeBytes(1, 0), (std::array{163, 227, 135}));
    // Pixel (0, 0) is node (0, 0), added at half weight.
    EXPECT_EQ(LayerBytes(0, 0), (std::array{5, 125, 54}));
    // Fixed colours darken the colour by one draw per node.
    Replay(1, 1);
    RenderColorLattice(kQualityGood, 128, 128, 128, 200, 100, 5, 1);
    EXPECT_EQ(NodeBytes(0, 0), (std::array{0, 90, 190}));
    EXPECT_EQ(NodeBytes(1, 0), (std::array{0, 0, 0}));  // 250 darker than every word
}

TEST(Lattice, DrawCounts) {
    UseCanvas(256, 256);
    for (int seamless : {1, 0})
        for (int generator : {1, 0}) {
            Record fractal(kFractal, {{"variant", 4}});
            ExpectDraws(fractal, seamless, generator, 7 * 130 * 130 * 3);
            fractal["fixedColors"] = 1;
            ExpectDraws(fractal, seamless, generator, 7 * 130 * 130);
            Record perlin(kPerlin, {{"variant", 4}, {"width", 4}, {"height", 4}});
            ExpectDraws(perlin, seamless, generator, 66 * 66 * 3);
            perlin["fixedColors"] = 1;
            ExpectDraws(perlin, seamless, generator, 66 * 66);
        }
}

TEST(Lattice, FinerLatticesDrawEveryNodeTheyRead) {
    // 300 wide: the last octave has cells of 2 pixels, 150 across, and reads
    // nodes up to 151: that fill draws 152 x 152 nodes, the others 130 x 130.
    UseCanvas(300, 300);
    Record fractal(kFractal, {{"variant", 9}});
    ExpectDraws(fractal, 1, 1, (6 * 130 * 130 + 152 * 152) * 3);
    // Perlin cells of 1 pixel on a 100 x 80 canvas (below the panel's
    // minimum): 100 x 80 cells, 102 x 102 nodes.
    UseCanvas(100, 80);
    Record perlin(kPerlin, {{"variant", 9}, {"width", 1}, {"height", 1}, {"fixedColors", 1}});
    ExpectDraws(perlin, 0, 1, 102 * 102);
    EXPECT_EQ(perlin["width"], 1);
    // The picture comes from this run's draws alone, whatever the lattice
    // held before.
    for (int kind : {kFractal, kPerlin}) {
        UseCanvas(300, 300);
        Record rec(kind, {{"variant", 2}, {"quality", 2}});
        if (kind == kPerlin) rec["width"] = 4;
        const uint32_t fresh = Render(rec, 0, 1);
        g_colorLattice.nodes.assign(g_colorLattice.nodes.size(), 0xAB);
        Record before(kPerlin, {{"variant", 3}, {"width", 64}, {"height", 64}});
        Render(before, 1, 0);
        EXPECT_EQ(Render(rec, 0, 1), fresh) << kind;
    }
}

TEST(Lattice, SeamlessCopiesAndQualityKeepTheNodes) {
    UseCanvas(200, 120);
    Record perlin(kPerlin, {{"variant", 6}, {"width", 40}, {"height", 30}});  // 5 x 4 cells
    for (int quality : {0, 1, 2, 7}) {
        perlin["quality"] = quality;
        Render(perlin, 1, 1);
        for (int y = 0; y < 66; ++y) ASSERT_EQ(NodeBytes(5, y), NodeBytes(0, y)) << y;
        for (int x = 0; x <= 5; ++x) ASSERT_EQ(NodeBytes(x, 4), NodeBytes(x, 0)) << x;
    }
    // Switching quality only changes the interpolation.
    Render(perlin, 0, 1);
    const std::vector<uint8_t> nodes = g_colorLattice.nodes;
    for (int quality : {0, 2}) {
        perlin["quality"] = quality;
        Render(perlin, 0, 1);
        EXPECT_EQ(g_colorLattice.nodes, nodes) << quality;
    }
}

TEST(Perlin, ClampsAreWrittenBack) {
    UseCanvas(256, 200);
    const ClampCase cases[] = {
        {kPerlin, "width", 1000, 128}, {kPerlin, "width", -1, 128}, {kPerlin, "width", 2, 4},
        {kPerlin, "width", 0, 4},      {kPerlin, "height", 101, 100}, {kPerlin, "height", 1, 3},
        {kPerlin, "xOffset", 256, 255}, {kFractal, "yOffset", -300, -199},
        // Not clamped: any quality but 0 and 2 draws as 1.
        {kFractal, "quality", 9, 9},   {kPerlin, "quality", -1, -1},
    };
    ExpectClamps(cases);
}

TEST(Perlin, BilinearCellsAndTheWiderLastColumn) {
    UseCanvas(100, 60);
    for (int quality : {0, 1}) {
        // 3 x 2 cells of 30 x 30; the last column is 40 wide.
        Record rec(kPerlin, {{"variant", 5}, {"width", 30}, {"height", 30}, {"quality", quality}});
        Render(rec, 0, 1);
        auto t = [&](int i, int n) {
            return quality == 0 ? double(i) / n : (1 - std::cos(i * 3.141592653589793 / n)) * 0.5;
        };
        for (int y : {0, 7, 29, 30, 59})
            for (int x : {0, 13, 59, 60, 61, 99}) {
                const int cx = std::min(x / 30, 2), cy = std::min(y / 30, 1);
                const int cw = cx == 2 ? 40 : 30, c = x - cx * 30, r = y - cy * 30;
                const double s = t(r, 30);
                const float T = static_cast<float>(t(c, cw)), U = static_cast<float>(1 - t(c, cw));
                for (int k = 0; k < 3; ++k) {
                    const float L = static_cast<float>(s * g_colorLattice.Node(cx, cy + 1)[k] +
                                                       (1 - s) * g_colorLattice.Node(cx, cy)[k]);
                    const float R = static_cast<float>(s * g_colorLattice.Node(cx + 1, cy + 1)[k] +
                                                       (1 - s) * g_colorLattice.Node(cx + 1, cy)[k]);
                    ASSERT_EQ(LayerBytes(x, y)[k], static_cast<int>(double(R) * T + double(L) * U))
                        << quality << " " << x << "," << y << " " << k;
                }
            }
    }
}

TEST(Perlin, BicubicEdgesReadClampedAndFurtherNodes) {
    UseCanvas(64, 48);
    for (int seamless : {0, 1}) {
        Record rec(kPerlin, {{"variant", 8}, {"width", 16}, {"height", 16}, {"quality", 2}});  // 4 x 3 cells
        Render(rec, seamless, 1);
        // Row 0 of each cell has ty = 0: the column values are the nodes of
        // row cy, and the pixel is the cubic across them at tx.
        for (int x : {0, 5, 15, 16, 47, 48, 63}) {
            const int cx = x / 16, c = x - cx * 16;
            float tx = 0;
            for (int i = 0; i < c; ++i) tx = static_cast<float>(tx + static_cast<float>(1.0 / 16));
            auto node = [&](int nx) {
                if (seamless == 1) nx = nx < 0 ? nx + 4 : (nx >= 4 ? nx - 4 : nx);
                else nx = std::max(nx, 0);
                return static_cast<float>(g_colorLattice.Node(nx, 0)[1]);
            };
            int v = static_cast<int>(CubicInterpolate(node(cx - 1), node(cx), node(cx + 1), node(cx + 2), tx));
            v = std::clamp(v, 0, 255);
            EXPECT_EQ(LayerBytes(x, 0)[1], v) << seamless << " " << x;
        }
    }
}

TEST(Lattice, SeamlessFieldsTile) {
    UseCanvas(96, 64);
    for (int quality : {0, 1, 2}) {
        Record fractal(kFractal, {{"variant", 3}, {"quality", quality}});
        Record perlin(kPerlin, {{"variant", 3}, {"width", 24}, {"height", 16}, {"quality", quality}});
        for (Record* rec : {&fractal, &perlin}) {
            Render(*rec, 1, 1);
            int inside = 0, across = 0;
            const int w = g_canvasWidth, h = g_canvasHeight;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int k = 0; k < 3; ++k) {
                        const int v = PixelAt(g_layer, x, y)[k];
                        const int dr = std::abs(v - PixelAt(g_layer, (x + 1) % w, y)[k]);
                        const int dd = std::abs(v - PixelAt(g_layer, x, (y + 1) % h)[k]);
                        (x + 1 < w ? inside : across) = std::max(x + 1 < w ? inside : across, dr);
                        (y + 1 < h ? inside : across) = std::max(y + 1 < h ? inside : across, dd);
                    }
            EXPECT_LE(across, inside) << rec->r->effectId << " " << quality;
        }
    }
}

TEST(Fractal, OctavesAddUpBelow248InBestQuality) {
    UseCanvas(128, 128);
    for (int variant : {1, 2, 3}) {
        Record rec(kFractal, {{"variant", variant}, {"quality", 2}});
        Render(rec, variant & 1, 1);
        for (int32_t i = 0; i < g_imageBytes; ++i) ASSERT_LE(g_layer[i], 247);
    }
}

TEST(Lattice, PictureChecksums) {
    UseCanvas(45, 37);
    const PictureCase cases[] = {
        {kFractal, {{"variant", 5}}, {0x7d5b3ea9u, 0x70179afbu, 0x8844304du, 0xe80eab97u}},
        {kFractal, {{"variant", 9}, {"quality", 0}, {"fixedColors", 1}, {"red", 200}, {"blendCode", 12},
                    {"transparency", 120}}, {0xd0ce5b20u, 0xc2c2c7u, 0x80fe4213u, 0x3816f7d3u}},
        {kFractal, {{"variant", 11}, {"quality", 2}, {"green", 60}}, {0x8ee188fcu, 0x8a0a0cd0u, 0xb6da1a25u, 0x144d86ccu}},
        {kPerlin, {{"variant", 5}, {"width", 11}, {"height", 9}}, {0xeb7139f0u, 0x4b930415u, 0xb17e01d0u, 0x48a272fbu}},
        {kPerlin, {{"variant", 7}, {"width", 7}, {"height", 13}, {"quality", 0}, {"fixedColors", 1},
                   {"blue", 90}}, {0xcd29add0u, 0x3f8c0d60u, 0x8e6c1e52u, 0xea95cec9u}},
        {kPerlin, {{"variant", 2}, {"width", 20}, {"height", 6}, {"quality", 2}, {"blendCode", 9}},
         {0xa38637cfu, 0xfeab7c8bu, 0xe6d2a0bdu, 0x5cb4f2f3u}},
    };
    ExpectPictures(cases, "lattice");
}
