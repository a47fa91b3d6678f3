// Noise, Blobs, Plasma and Sine Plasma: clamps, the order of the random
// draws, pinned values, whole pictures, tiling, and records that only a
// hand-made file can hold.
#include <cmath>
#include <numbers>
#include <vector>

#include "catalogue.h"
#include "draw_fixture.h"
#include "fx_plasma.h"
#include "smoothing.h"

using namespace drawtest;

namespace {

// Short local names for the catalogue ids used below.
constexpr int kPlasma = kPlasmaId, kBlobs = kBlobsId, kNoise = kNoiseId, kSinePlasma = kSinePlasmaId;


// The largest difference of a channel between horizontally or vertically
// adjacent pixels inside the picture, and across its right and bottom edges
// onto the first column and row.
struct Steps {
    // The largest step seen between neighbours inside the picture, and across the wrap from the
    // last column or row to the first.
    int inside = 0, across = 0;
};
Steps NeighbourSteps(const uint8_t* plane) {
    Steps s;
    const int w = g_canvasWidth, h = g_canvasHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                const int v = PixelAt(plane, x, y)[k];
                // The modulo wraps the last column onto column 0 and the last row onto row 0.
                const int right = PixelAt(plane, (x + 1) % w, y)[k], down = PixelAt(plane, x, (y + 1) % h)[k];
                const int dr = std::abs(v - right), dd = std::abs(v - down);
                // A step toward the right counts as inside unless x is the last column, where it
                // crosses the wrap. The same rule applies downward with y.
                int& r = x + 1 < w ? s.inside : s.across;
                r = std::max(r, dr);
                int& d = y + 1 < h ? s.inside : s.across;
                d = std::max(d, dd);
            }
    return s;
}

}  // namespace

// With big = 64, widths of 65 and -1 both clamp to 64 (the negative is taken as too large).
// Offsets clamp to one below the dimension, so 64 gives 63 and -48 gives -47.
TEST(Fields, ClampsAreWrittenBack) {
    UseCanvas(64, 48);  // big = 64
    const ClampCase cases[] = {
        {kNoise, "width", 65, 64},           {kNoise, "width", -1, 64},       {kNoise, "height", 49, 48},
        {kNoise, "height", 48, 48},          {kNoise, "xOffset", 64, 63},     {kBlobs, "maximumRadius", 64, 63},
        {kBlobs, "maximumRadius", -7, 63},   {kBlobs, "additionalValue", 1000, 63},
        {kBlobs, "yOffset", -48, -47},       {kPlasma, "xOffset", -99, -63},  {kSinePlasma, "yOffset", 99, 47},
        // Not clamped by the executor: limited for the run, stored as they were.
        {kNoise, "width", 0, 0},             {kNoise, "smoothness", -3, -3},  {kBlobs, "red", 9999, 9999},
        {kPlasma, "roughness", INT32_MAX, INT32_MAX}, {kSinePlasma, "periodOfXSine", 0, 0},
    };
    ExpectClamps(cases);
}

// Pinned bytes for two variants and both generators: any change to the draw order or the generator
// moves them.
TEST(Noise, PinnedFirstPixels) {
    UseCanvas(8, 4);
    Record rec(kNoise, {{"variant", 1}});
    Render(rec, 0, 1);
    EXPECT_EQ(LayerBytes(0, 0), (std::array{10, 250, 108}));
    EXPECT_EQ(LayerBytes(1, 0), (std::array{163, 227, 135}));
    rec["variant"] = 0;
    Render(rec, 0, 0);
    EXPECT_EQ(LayerBytes(0, 0), (std::array{167, 210, 8}));
    EXPECT_EQ(LayerBytes(1, 0), (std::array{241, 9, 153}));
}

TEST(Noise, CellsRowByRowCutAtTheEdges) {
    UseCanvas(10, 5);
    for (int seamless : {1, 0})
        for (int fixed : {0, 1}) {
            Record rec(kNoise, {{"variant", 17}, {"width", 4}, {"height", 3}, {"fixedColors", fixed},
                                {"red", 200}, {"green", 90}, {"blue", 255}});
            Render(rec, seamless, 1);
            // Replay restarts the same random sequence the run used, so the loop below can redraw
            // each cell's numbers in order.
            Replay(17, 1);
            // Cells of 4 x 3 from (0, 0): three across, two down, cut at x = 10 and y = 5.
            for (int top = 0; top < 5; top += 3)
                for (int left = 0; left < 10; left += 4) {
                    std::array<int, 3> c;
                    if (fixed == 0) {
                        // Random channels are max(0, draw + word - 255), drawn for byte 0 from
                        // blue, then green, then red. For example, a draw of 100 with green 90
                        // gives 0.
                        c[0] = std::max(0, Random(255) + 255 - 255);
                        c[1] = std::max(0, Random(255) + 90 - 255);
                        c[2] = std::max(0, Random(255) + 200 - 255);
                    } else {
                        const int g = Random(255);
                        // One draw shades all three words by draw/256. For a draw of 128, blue
                        // 255, green 90 and red 200 give 127, 45 and 100.
                        c = {g * 255 / 256, g * 90 / 256, g * 200 / 256};
                    }
                    // The last column of cells covers x = 8 and 9 only, and the second row of
                    // cells covers y = 3 and 4.
                    for (int y = top; y < std::min(top + 3, 5); ++y)
                        for (int x = left; x < std::min(left + 4, 10); ++x)
                            ASSERT_EQ(LayerBytes(x, y), c) << seamless << fixed << " " << x << "," << y;
                }
            // Nothing else was drawn: the next draw is the run's next one.
            const int next = Random(1 << 30);
            Render(rec, seamless, 1);
            EXPECT_EQ(Random(1 << 30), next);
        }
}

TEST(Noise, FixedColoursAreShadesOfTheColour) {
    UseCanvas(40, 30);
    Record rec(kNoise, {{"variant", 4}, {"fixedColors", 1}, {"red", 255}, {"green", 0}, {"blue", 0}});
    Render(rec, 1, 1);
    int top = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const auto c = LayerBytes(x, y);
            ASSERT_EQ(c[0], 0);
            ASSERT_EQ(c[1], 0);
            // The largest fixed draw is 254, and 255 * 254 / 256 = 253.
            ASSERT_LE(c[2], 253);
            top = std::max(top, c[2]);
        }
    EXPECT_GT(top, 240);
    // Random colours never reach their word; a word of 0 gives 0.
    Record random(kNoise, {{"variant", 4}, {"red", 255}, {"green", 0}, {"blue", 100}});
    Render(random, 1, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const auto c = LayerBytes(x, y);
            ASSERT_LE(c[0], 99);
            ASSERT_EQ(c[1], 0);
            ASSERT_LE(c[2], 254);
        }
}

TEST(Noise, SmoothnessIsBlurPassesOverTheCells) {
    UseCanvas(23, 19);
    for (int seamless : {1, 0}) {
        Record sharp(kNoise, {{"variant", 8}, {"width", 3}, {"height", 2}});
        Render(sharp, seamless, 1);
        std::vector<uint8_t> expected(g_layer, g_layer + g_imageBytes);
        // BlurPass reads the seamless flag, so it is set to match the run before blurring the
        // expected plane.
        g_seamless = static_cast<uint8_t>(seamless);
        BlurPass(expected.data(), 3);
        Record smooth(kNoise, {{"variant", 8}, {"width", 3}, {"height", 2}, {"smoothness", 3}});
        Render(smooth, seamless, 1);
        EXPECT_EQ(0, std::memcmp(expected.data(), g_layer, static_cast<size_t>(g_imageBytes))) << seamless;
    }
}

TEST(Blobs, PinnedFirstBlob) {
    UseCanvas(256, 256);
    Record rec(kBlobs, {{"variant", 1}, {"amount", 1}, {"maximumRadius", 40}, {"additionalValue", 0}});
    Render(rec, 1, 1);
    // Size 2 at (251, 108), colour draws 163, 227, 135: c = draw + 255 - 255.
    PixelSet expected;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // The falloff index is (j * (16777216 / s)) >> 16. For s = 2, j = 1 gives 8388608 >>
            // 16 = 128, so a blob of size 2 samples rows and columns 0 and 128.
            const int a = g_falloffTable[(j * (16777216 / 2)) >> 16][(i * (16777216 / 2)) >> 16];
            // The product table scales each colour draw by the falloff value.
            const int want[3] = {g_productTable[163][a], g_productTable[227][a], g_productTable[135][a]};
            const auto c = LayerBytes(251 + i, 108 + j);
            EXPECT_EQ(c, (std::array{want[0], want[1], want[2]})) << i << "," << j;
            if (want[0] | want[1] | want[2]) expected.emplace(251 + i, 108 + j);
        }
    EXPECT_EQ(LitPixels(g_layer), expected);
}

TEST(Blobs, SixDrawsPerBlobWhateverTheColours) {
    UseCanvas(50, 40);
    for (int seamless : {1, 0})
        for (int generator : {1, 0}) {
            Record rec(kBlobs, {{"variant", 6}, {"amount", 9}, {"maximumRadius", 20}, {"additionalValue", 3}});
            Render(rec, seamless, generator);
            const PixelSet random = LitPixels(g_layer);
            Replay(6, generator);
            // Nine blobs of six draws each. Random(2) only advances the sequence.
            for (int i = 0; i < 9 * 6; ++i) Random(2);
            const int next = Random(1 << 30);
            rec["fixedColors"] = 1;
            Render(rec, seamless, generator);
            EXPECT_EQ(Random(1 << 30), next);
            // The places and sizes stay; only pixels whose random colour was
            // black may join.
            for (const auto& p : random) EXPECT_TRUE(Lit(g_layer, p.first, p.second));
        }
}

TEST(Blobs, SquaresWrapOrClipAndSaturate) {
    UseCanvas(30, 20);
    for (int seamless : {1, 0}) {
        Record rec(kBlobs, {{"variant", 2}, {"amount", 40}, {"maximumRadius", 25}, {"additionalValue", 5},
                            {"fixedColors", 1}, {"red", 255}, {"green", 255}, {"blue", 255}});
        Render(rec, seamless, 1);
        Replay(2, 1);
        std::vector<int> sum(30 * 20, 0);
        for (int n = 0; n < 40; ++n) {
            // The size is Random(25) plus the additional value 5 plus 1, so it runs from 6 to 30.
            const int s = Random(25) + 5 + 1;
            int cx, cy;
            if (seamless == 1) {
                cx = Random(30);
                cy = Random(20);
            } else {
                // Without seamless, corners range from -30 to 29 and -20 to 19, so blobs can hang
                // off every edge and be clipped.
                cx = Random(60) - 30;
                cy = Random(40) - 20;
            }
            // The colours are fixed white, but the colour draws are still made and must be skipped
            // to keep the sequence aligned.
            SkipColorDraws();
            const int step = 16777216 / s;
            for (int j = 0; j < s; ++j)
                for (int i = 0; i < s; ++i) {
                    int x = cx + i, y = cy + j;
                    if (seamless == 1) {
                        x %= 30;
                        y %= 20;
                    } else if (x < 0 || y < 0 || x >= 30 || y >= 20) {
                        continue;
                    }
                    sum[y * 30 + x] += g_productTable[255][g_falloffTable[(j * step) >> 16][(i * step) >> 16]];
                }
        }
        int saturated = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                // Overlapping blobs add up per pixel, and the sum saturates at 255.
                const int want = std::min(sum[y * 30 + x], 255);
                saturated += sum[y * 30 + x] > 255;
                ASSERT_EQ(LayerBytes(x, y), (std::array{want, want, want})) << seamless << " " << x << "," << y;
            }
        // Forty blobs of up to 30 pixels on a 30 x 20 canvas must overlap somewhere, so saturation
        // has to occur.
        EXPECT_GT(saturated, 0);
    }
}

TEST(Plasma, PinnedSeedsAndRepairedCorners) {
    UseCanvas(256, 256);
    // Colour 256 keeps the grey cloud as it is.
    Record rec(kPlasma, {{"variant", 1}, {"red", 256}, {"green", 256}, {"blue", 256}});
    for (int seamless : {1, 0}) {
        Render(rec, seamless, 1);
        // The corner, the centre and (192, 192) take pinned seed values that do not change with
        // the seamless flag.
        EXPECT_EQ(LayerBytes(0, 0), (std::array{10, 10, 10}));
        EXPECT_EQ(LayerBytes(128, 128), (std::array{227, 227, 227}));
        EXPECT_EQ(LayerBytes(192, 192), (std::array{135, 135, 135}));
        // The last row and column repeat their neighbours at these corners.
        EXPECT_EQ(LayerBytes(255, 255), LayerBytes(255, 254));
        EXPECT_EQ(LayerBytes(255, 0), LayerBytes(255, 1));
        EXPECT_EQ(LayerBytes(0, 255), LayerBytes(0, 254));
        // Displaced points are never 0.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) ASSERT_NE(PixelAt(g_layer, x, y)[0], 0) << x << "," << y;
    }
}

TEST(Plasma, PaletteSegmentsAndColourScales) {
    UseCanvas(40, 30);
    Record rec(kPlasma, {{"variant", 12}, {"fixedColors", 0}, {"red", 256}, {"green", 256}, {"blue", 256}});
    Render(rec, 1, 1);
    // Sixteen keys 48 apart drawn after the cloud, joined by cosine segments;
    // the last one fades toward the 0 of entry 768.
    EXPECT_EQ(g_plasmaPalette[768], 0);
    // The 16 keys at 0, 48, ..., 720 are each joined to the next by a cosine ease. For i = 24, t =
    // 0.5 and the entry is the mean of the two keys.
    for (int e = 0; e <= 720; e += 48)
        for (int i = 0; i < 48; ++i) {
            const double t = (1 - std::cos(i * std::numbers::pi / 48)) * 0.5;
            const double a = g_plasmaPalette[e], b = g_plasmaPalette[e + 48];
            ASSERT_EQ(g_plasmaPalette[e + i], static_cast<int>((1 - t) * a + t * b)) << e + i;
        }
    // The last segment eases toward entry 768, which is 0. At i = 47, t is nearly 1, so entry 767
    // keeps little of key 720.
    EXPECT_LT(g_plasmaPalette[767], g_plasmaPalette[720] / 4 + 1);
    // Grey cloud through the palette: byte 0 by the cloud, bytes 1 and 2 by
    // the new byte 0.
    Record grey(kPlasma, {{"variant", 12}, {"red", 256}, {"green", 256}, {"blue", 256}});
    Render(grey, 1, 1);
    const std::vector<uint8_t> cloud(g_layer, g_layer + g_imageBytes);
    Render(rec, 1, 1);
    const std::vector<uint8_t> coloured(g_layer, g_layer + g_imageBytes);
    // Byte 0 looks up the palette's first 256 entries with the cloud value. Bytes 1 and 2 look up
    // entries from 256 and 512 with the new byte 0.
    for (size_t i = 0; i < cloud.size(); i += 4) {
        const int b0 = g_plasmaPalette[cloud[i]];
        ASSERT_EQ(coloured[i], b0);
        ASSERT_EQ(coloured[i + 1], g_plasmaPalette[256 + b0]);
        ASSERT_EQ(coloured[i + 2], g_plasmaPalette[512 + b0]);
    }
    // 512 doubles and saturates; 0 blacks the channel.
    rec["blue"] = 512;
    rec["green"] = 0;
    rec["red"] = 100;
    Render(rec, 1, 1);
    for (size_t i = 0; i < cloud.size(); i += 4) {
        // Blue 512 doubles byte 0 and saturates at 255, green 0 blacks byte 1, and red 100 scales
        // byte 2 by 100/256.
        ASSERT_EQ(g_layer[i], std::min(255, coloured[i] * 2));
        ASSERT_EQ(g_layer[i + 1], 0);
        ASSERT_EQ(g_layer[i + 2], coloured[i + 2] * 100 / 256);
    }
}

TEST(Plasma, SeamlessCloudTiles) {
    UseCanvas(64, 48);
    Record rec(kPlasma, {{"variant", 3}, {"roughness", 20}});
    Render(rec, 1, 1);
    const Steps wrapped = NeighbourSteps(g_layer);
    // A tiling cloud steps across the wrap no more than it steps anywhere inside.
    EXPECT_LE(wrapped.across, wrapped.inside);
}

TEST(SinePlasma, BandsTermsAndClamp) {
    UseCanvas(36, 50);
    // Both coefficients 0: black.
    Record black(kSinePlasma, {{"xCoefficient", 0}, {"yCoefficient", 0}});
    Render(black, 1, 1);
    EXPECT_TRUE(LitPixels(g_layer).empty());
    // One sine period of horizontal bands from the top to the bottom edge.
    Record bands(kSinePlasma, {{"periodOfXSine", 1}, {"xCoefficient", 200}, {"yCoefficient", 0}, {"red", 255},
                               {"green", 100}, {"blue", 7}});
    Render(bands, 1, 1);
    for (int y = 0; y < 50; ++y) {
        // term = (sin(2πy/50) + 1) * xCoefficient and v = min(255, term / 2), and each channel is
        // then (word * v) >> 8. At y = 0, term is 200 and v is 100, so byte 2 is (255 * 100) >> 8
        // = 99.
        const int term = static_cast<int>((std::sin(y * std::numbers::pi / (50 / 2.0)) + 1) * 200);
        const int v = std::min(255, term / 2);
        for (int x = 0; x < 36; ++x)
            ASSERT_EQ(LayerBytes(x, y), (std::array{(7 * v) >> 8, (100 * v) >> 8, (255 * v) >> 8})) << y;
    }
    // The two terms sum to up to 510 and are clamped to 255 before scaling.
    Record full(kSinePlasma, {{"xCoefficient", 255}, {"yCoefficient", 255}, {"periodOfYSine", 3}});
    Render(full, 1, 1);
    // 254 is (255 * 255) >> 8, a clamped 255 scaled by a word of 255. It is also the brightest
    // value found anywhere on the canvas.
    EXPECT_EQ(LayerBytes(0, 12), (std::array{254, 254, 254}));  // sin = 1, cos = 1: (510 + 510) / 2
    int top = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 36; ++x) top = std::max(top, LayerBytes(x, y)[0]);
    EXPECT_EQ(top, 254);
}

// Each case pins four whole-picture checksums for ExpectPictures. The Sine Plasma cases repeat one
// value four times, so whatever ExpectPictures varies leaves those pictures unchanged.
TEST(Fields, PictureChecksums) {
    UseCanvas(45, 37);
    const PictureCase cases[] = {
        {kNoise, {{"variant", 5}}, {0x652e723du, 0xcf908a0au, 0x652e723du, 0xcf908a0au}},
        {kNoise, {{"variant", 9}, {"width", 4}, {"height", 7}, {"smoothness", 2}, {"fixedColors", 1},
                  {"green", 120}, {"blendCode", 12}, {"transparency", 170}}, {0x21b75f10u, 0xbc1c6b5eu, 0xc327e5e0u, 0x114a1e74u}},
        {kBlobs, {{"variant", 5}, {"amount", 30}}, {0x34e217b4u, 0xb1eb92c9u, 0x46ad78eau, 0xb68f4ce4u}},
        {kBlobs, {{"variant", 8}, {"amount", 12}, {"maximumRadius", 30}, {"additionalValue", 9},
                  {"fixedColors", 1}, {"blue", 40}}, {0xda7ad992u, 0x660bb68u, 0xf4cdb3b3u, 0xe0929677u}},
        {kPlasma, {{"variant", 5}}, {0x320e7eefu, 0x9ca45fc4u, 0xccea43b6u, 0x553a423du}},
        {kPlasma, {{"variant", 7}, {"roughness", 300}, {"fixedColors", 0}, {"red", 400}, {"green", 90}},
         {0x443d245eu, 0xb070de02u, 0x74f7d560u, 0xb186ef38u}},
        {kSinePlasma, {}, {0x9f6e458bu, 0x9f6e458bu, 0x9f6e458bu, 0x9f6e458bu}},
        {kSinePlasma, {{"periodOfXSine", 3}, {"periodOfYSine", 5}, {"xCoefficient", 60}, {"yCoefficient", 230},
                       {"red", 90}, {"blendCode", 5}}, {0xbf7cb3c8u, 0xbf7cb3c8u, 0xbf7cb3c8u, 0xbf7cb3c8u}},
    };
    ExpectPictures(cases, "fields");
}
