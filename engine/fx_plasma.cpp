// Colour-field generators: Noise (random cells, optionally smoothed), Blobs
// (soft spots that add up), Plasma (a midpoint-displacement cloud, coloured
// by a random palette or scaled grey) and Sine Plasma (a sine down the rows
// plus a cosine along them). Each clears the layer, draws into it and
// composites it onto the image; the order and bounds of the random draws are
// part of every picture.
//
// Throughout the colour fields (these four, the lattices, Gradient Map and
// Pattern) only g_seamless equal to 1 selects the wrap forms; any other value
// clips or clamps. A colour value stored into a pixel byte keeps its low 8
// bits wherever no clamp is named (a hand-made word of 511 draws as 255).
#include <cmath>
#include <numbers>
#include <vector>

#include "canvaswalk.h"
#include "catalogue.h"
#include "composite.h"
#include "executor.h"
#include "fixmath.h"
#include "fx_plasma.h"
#include "generators.h"
#include "imagestore.h"
#include "kinds.h"
#include "parallel.h"
#include "random.h"
#include "smoothing.h"

uint8_t g_plasmaPalette[769];
int32_t g_roughness = 0;

namespace {

constexpr double kPi = std::numbers::pi;

// A row of g_productTable, (k x c) >> 8 saturated at 255. Colour words
// outside 0..523 (hand-made records) take the nearest row.
inline const uint8_t* ProductRow(int64_t k) { return g_productTable[k < 0 ? 0 : (k > 523 ? 523 : k)]; }

// ---------------------------------------------------------------- Noise

void RunNoise(EffectRecord& record) {
    const NoiseRecord& r = RecordAs<NoiseRecord>(record);
    LoadComposite(r.composite);
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    SetRandomSeed(r.variant);
    ClearLayer();
    // Paces the smoothing passes; nothing reads it without them.
    if (r.smoothness != 0) g_progressStep = static_cast<float>(32.0 / static_cast<double>(h) / r.smoothness);
    // A cell side of 0 (only a hand-made record holds one) would never
    // advance: such cells are one pixel for the run.
    const int64_t cw = r.width < 1 ? 1 : r.width, ch = r.height < 1 ? 1 : r.height;
    for (int64_t top = 0; top < h; top += ch) {
        const int64_t bottom = top + ch < h ? top + ch : h;
        for (int64_t left = 0; left < w; left += cw) {
            uint8_t c0, c1, c2;
            if (r.fixedColors == 0) {
                const Rgb c = RandomItemColor(r.color);
                c0 = static_cast<uint8_t>(c.blue);
                c1 = static_cast<uint8_t>(c.green);
                c2 = static_cast<uint8_t>(c.red);
            } else {
                // One grey level scaled by the colour: (r x word) / 256.
                const int64_t grey = Random(255);
                c0 = static_cast<uint8_t>((grey * r.color.blue) / 256);
                c1 = static_cast<uint8_t>((grey * r.color.green) / 256);
                c2 = static_cast<uint8_t>((grey * r.color.red) / 256);
            }
            // Cells past the right or bottom edge are cut off, never wrapped.
            const int64_t right = left + cw < w ? left + cw : w;
            for (int64_t y = top; y < bottom; ++y) {
                uint8_t* p = PixelAt(g_layer, static_cast<int>(left), static_cast<int>(y));
                for (int64_t x = left; x < right; ++x, p += 4) {
                    p[0] = c0;
                    p[1] = c1;
                    p[2] = c2;
                }
            }
        }
    }
    BlurPass(g_layer, r.smoothness);
    CompositeLayer(g_layer);
}

// ---------------------------------------------------------------- Blobs

void RunBlobs(EffectRecord& record) {
    const BlobsRecord& r = RecordAs<BlobsRecord>(record);
    LoadComposite(r.composite);
    ClearLayer();
    SetRandomSeed(r.variant);
    SpreadProgressOverItems(r.amount);
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    const bool wrap = g_seamless == 1;
    for (int32_t n = 0; n < r.amount; ++n) {
        // The diameter; both words are 0 .. big - 1 after the clamps.
        const int64_t s = int64_t(Random(r.maximumRadius)) + r.additionalValue + 1;
        // Up to a whole canvas outside the image when clipping.
        const StrokePoint corner = RandomStart(static_cast<int32_t>(w), static_cast<int32_t>(w),
                                               static_cast<int32_t>(h), static_cast<int32_t>(h));
        const int64_t cx = corner.x, cy = corner.y;
        // Three colour draws, made also with fixed colours.
        const Rgb color = DrawItemColor(r.color, r.fixedColors != 0);
        const uint8_t* rows[3] = {ProductRow(color.blue), ProductRow(color.green), ProductRow(color.red)};
        StepProgress();
        // The falloff table stepped in 16.16 fixed point across the s x s square.
        const int64_t step = 16777216 / s;
        const int64_t i0 = wrap || cx >= 0 ? 0 : -cx;
        const int64_t i1 = wrap || cx + s <= w ? s : w - cx;
        for (int64_t j = 0; j < s; ++j) {
            int64_t y = cy + j;
            if (wrap) y = WrapInto(y, h);
            else if (y < 0) continue;
            else if (y >= h) break;
            const uint8_t* falloff = g_falloffTable[(j * step) >> 16];
            uint8_t* row = g_layer + g_rowOffsets[y];
            int64_t x = wrap ? WrapInto(cx, w) : cx + i0;
            for (int64_t i = i0; i < i1; ++i) {
                const int a = falloff[(i * step) >> 16];
                uint8_t* p = row + x * 4;
                for (int k = 0; k < 3; ++k) {
                    const int v = p[k] + rows[k][a];
                    p[k] = static_cast<uint8_t>(v > 255 ? 255 : v);
                }
                if (++x == w && wrap) x = 0;
            }
        }
    }
    CompositeLayer(g_layer);
}

// ---------------------------------------------------------------- Plasma

// The cloud lives in byte 0 of the layer (0 = not yet computed). The wrap
// forms (PlasmaGetWrap, PlasmaPutWrap, DisplaceMidpointWrap, SubdivideWrap)
// reduce coordinates by whole canvas periods, so the far edge (w, h) is the
// first column and row; the clamp forms take the nearest pixel inside.
template <bool Wrap>
inline uint8_t* PlasmaPixel(int64_t x, int64_t y) {
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    if constexpr (Wrap) {
        // A true modulo: on a one-row canvas the corner repair asks for row -1.
        x = WrapInto(x, w);
        y = WrapInto(y, h);
    } else {
        x = x >= w ? w - 1 : (x < 0 ? 0 : x);
        y = y >= h ? h - 1 : (y < 0 ? 0 : y);
    }
    return g_layer + g_rowOffsets[y] + x * 4;
}

template <bool Wrap>
inline uint8_t PlasmaGet(int64_t x, int64_t y) {
    return PlasmaPixel<Wrap>(x, y)[0];
}

template <bool Wrap>
inline void PlasmaPut(int64_t x, int64_t y, uint8_t v) {
    uint8_t* p = PlasmaPixel<Wrap>(x, y);
    p[0] = p[1] = p[2] = v;
}

template <bool Wrap>
void DisplaceMidpoint(int64_t x1, int64_t y1, int64_t xm, int64_t ym, int64_t x2, int64_t y2) {
    if (PlasmaGet<Wrap>(xm, ym) != 0) return;
    const int64_t a = PlasmaGet<Wrap>(x1, y1);
    const int64_t b = PlasmaGet<Wrap>(x2, y2);
    const int64_t r = Random(8);
    const int64_t length = (x1 > x2 ? x1 - x2 : x2 - x1) + (y1 > y2 ? y1 - y2 : y2 - y1);
    // In 64 bits: a hand-made roughness cannot wrap the displacement around.
    int64_t v = ((a + b) * 128 + (r - 4) * length * g_roughness) / 256;
    v = v < 1 ? 1 : (v > 255 ? 255 : v);
    PlasmaPut<Wrap>(xm, ym, static_cast<uint8_t>(v));
}

template <bool Wrap>
void Subdivide(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    while (x2 - x1 >= 2 || y2 - y1 >= 2) {
        const int64_t xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
        DisplaceMidpoint<Wrap>(x1, y1, xm, y1, x2, y1);
        DisplaceMidpoint<Wrap>(x2, y1, x2, ym, x2, y2);
        DisplaceMidpoint<Wrap>(x1, y2, xm, y2, x2, y2);
        DisplaceMidpoint<Wrap>(x1, y1, x1, ym, x1, y2);
        if (PlasmaGet<Wrap>(xm, ym) == 0) {
            const int v = (PlasmaGet<Wrap>(x1, y1) + PlasmaGet<Wrap>(x2, y1) + PlasmaGet<Wrap>(x1, y2) +
                           PlasmaGet<Wrap>(x2, y2)) / 4;
            PlasmaPut<Wrap>(xm, ym, static_cast<uint8_t>(v));
        }
        // Depth first: top-left, top-right, bottom-left, then on with the
        // bottom-right quarter.
        Subdivide<Wrap>(x1, y1, xm, ym);
        Subdivide<Wrap>(xm, y1, x2, ym);
        Subdivide<Wrap>(x1, ym, xm, y2);
        x1 = xm;
        y1 = ym;
    }
}

constexpr auto PlasmaGetWrap = PlasmaGet<true>;
constexpr auto PlasmaPutWrap = PlasmaPut<true>;
constexpr auto SubdivideWrap = Subdivide<true>;
constexpr auto SubdivideClamp = Subdivide<false>;

// The smooth random palette: 16 keys 48 entries apart, joined by cosine
// segments; the last segment ends on the 0 of entry 768.
void BuildPlasmaPalette() {
    for (int e = 0; e <= 720; e += 48) g_plasmaPalette[e] = static_cast<uint8_t>(Random(255));
    g_plasmaPalette[768] = 0;
    for (int e = 0; e <= 720; e += 48) {
        const double a = g_plasmaPalette[e], b = g_plasmaPalette[e + 48];
        for (int i = 0; i < 48; ++i) {
            const double t = (1 - std::cos(i * kPi / 48)) * 0.5;
            g_plasmaPalette[e + i] = static_cast<uint8_t>(TruncToInt32((1 - t) * a + t * b));
        }
    }
}

// Colours rows y0 .. y1 - 1 of the grey cloud: through the palette (byte 0
// first; bytes 1 and 2 are looked up by the new byte 0), then scaled.
void ColourPlasmaRows(int32_t y0, int32_t y1, bool palette, const Rgb& scale) {
    const uint8_t* rb = ProductRow(scale.blue);
    const uint8_t* rg = ProductRow(scale.green);
    const uint8_t* rr = ProductRow(scale.red);
    const uint8_t* pal = g_plasmaPalette;
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* p = g_layer + g_rowOffsets[y];
        for (int32_t x = 0; x < g_canvasWidth; ++x, p += 4) {
            if (palette) {
                p[0] = pal[p[0]];
                p[1] = pal[256 + p[0]];
                p[2] = pal[512 + p[0]];
            }
            p[0] = rb[p[0]];
            p[1] = rg[p[1]];
            p[2] = rr[p[2]];
        }
    }
}

void RunPlasma(EffectRecord& record) {
    const PlasmaRecord& r = RecordAs<PlasmaRecord>(record);
    LoadComposite(r.composite);
    const int64_t w = g_canvasWidth, h = g_canvasHeight;
    ClearLayer();
    SetRandomSeed(r.variant);
    g_roughness = r.roughness;
    // Seed pixels, each value drawn just before it is written.
    const int64_t seeds[6][2] = {{0, 0}, {w - 1, h - 1}, {w - 1, 0}, {0, h - 1}, {w / 2, h / 2},
                                 {w / 4 + w / 2, h / 4 + h / 2}};
    for (const auto& s : seeds) PlasmaPutWrap(s[0], s[1], static_cast<uint8_t>(Random(255)));
    if (g_seamless == 1) SubdivideWrap(0, 0, w, h);
    else SubdivideClamp(0, 0, w, h);
    // Corner repair, always wrapped.
    PlasmaPutWrap(w - 1, h - 1, PlasmaGetWrap(w - 1, h - 2));
    PlasmaPutWrap(w - 1, 0, PlasmaGetWrap(w - 1, 1));
    PlasmaPutWrap(0, h - 1, PlasmaGetWrap(0, h - 2));
    const bool palette = r.fixedColors == 0;
    if (palette) BuildPlasmaPalette();
    ForEachBand(g_canvasHeight, RowsPerBand(g_imageStride),
                [&](int32_t y0, int32_t y1) { ColourPlasmaRows(y0, y1, palette, r.color); });
    CompositeLayer(g_layer);
}

// ---------------------------------------------------------------- Sine Plasma

// term[i] = trunc((f(i x pi / (n / (2p))) + 1) x coefficient) for i below
// count, the divisor n / (2p) in floating point. A period of 0 (hand-made
// records) makes the divisor infinite: every angle is 0.
std::vector<int32_t> SineTerms(int64_t count, int32_t n, int32_t period, int32_t coefficient, double (*f)(double)) {
    std::vector<int32_t> term(static_cast<size_t>(count));
    const double divisor = period == 0 ? INFINITY : n / (2.0 * period);
    for (int64_t i = 0; i < count; ++i)
        term[static_cast<size_t>(i)] = TruncToInt32((f(static_cast<double>(i) * kPi / divisor) + 1) * coefficient);
    return term;
}

void FillSinePlasmaRows(int32_t y0, int32_t y1, const std::vector<int32_t>& rowTerm,
                        const std::vector<int32_t>& columnTerm, const Rgb& c) {
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* p = g_layer + g_rowOffsets[y];
        const int64_t ry = rowTerm[static_cast<size_t>(y)];
        for (int32_t x = 0; x < g_canvasWidth; ++x, p += 4) {
            int64_t v = (ry + columnTerm[static_cast<size_t>(x)]) / 2;
            v = v < 0 ? 0 : (v > 255 ? 255 : v);
            p[0] = static_cast<uint8_t>(SaturateToInt32(c.blue * v) >> 8);
            p[1] = static_cast<uint8_t>(SaturateToInt32(c.green * v) >> 8);
            p[2] = static_cast<uint8_t>(SaturateToInt32(c.red * v) >> 8);
        }
    }
}

void RunSinePlasma(EffectRecord& record) {
    const SinePlasmaRecord& r = RecordAs<SinePlasmaRecord>(record);
    LoadComposite(r.composite);
    ClearLayer();
    const int32_t w = g_canvasWidth, h = g_canvasHeight;
    const int64_t big = w > h ? w : h;
    const std::vector<int32_t> rowTerm =
        SineTerms(big, h, r.periodOfXSine, r.xCoefficient, [](double a) { return std::sin(a); });
    const std::vector<int32_t> columnTerm =
        SineTerms(big, w, r.periodOfYSine, r.yCoefficient, [](double a) { return std::cos(a); });
    g_progressStep = RowProgressStep();
    ForEachRowBand(h, g_imageStride,
                   [&](int32_t y0, int32_t y1) { FillSinePlasmaRows(y0, y1, rowTerm, columnTerm, r.color); });
    CompositeLayer(g_layer);
}

// ---------------------------------------------------------------- tables

constexpr WordDesc kNoiseWords[] = {
    VE_WORD(NoiseRecord, variant, 0),
    VE_WORD(NoiseRecord, width, 1, ClampAtMostUnsigned(kWholeWidth)),
    VE_WORD(NoiseRecord, height, 1, ClampAtMostUnsigned(kWholeHeight)),
    RunAtMost(VE_WORD(NoiseRecord, smoothness, 0), kMostNoisePasses),
    VE_RGB_WORDS(NoiseRecord, color, 255, 255, 255),
    VE_COMPOSITE_WORDS(NoiseRecord, composite, kBlendAdd),
    VE_WORD(NoiseRecord, fixedColors, 0),
};

constexpr WordDesc kBlobsWords[] = {
    VE_WORD(BlobsRecord, variant, 0),
    RunAtMost(VE_WORD(BlobsRecord, amount, 50), kMostItems),
    VE_WORD(BlobsRecord, maximumRadius, 40, kBigMinusOne),
    VE_WORD(BlobsRecord, additionalValue, 0, kBigMinusOne),
    VE_RGB_WORDS(BlobsRecord, color, 255, 255, 255),
    VE_COMPOSITE_WORDS(BlobsRecord, composite, kBlendAdd),
    VE_WORD(BlobsRecord, fixedColors, 0),
};

constexpr WordDesc kPlasmaWords[] = {
    VE_WORD(PlasmaRecord, variant, 0),
    VE_WORD(PlasmaRecord, roughness, 50),
    VE_RGB_WORDS(PlasmaRecord, color, 255, 255, 255),
    VE_COMPOSITE_WORDS(PlasmaRecord, composite, kBlendAdd),
    VE_WORD(PlasmaRecord, fixedColors, 1),
};

constexpr WordDesc kSinePlasmaWords[] = {
    VE_WORD(SinePlasmaRecord, periodOfXSine, 1),
    VE_WORD(SinePlasmaRecord, periodOfYSine, 1),
    VE_WORD(SinePlasmaRecord, xCoefficient, 128),
    VE_WORD(SinePlasmaRecord, yCoefficient, 128),
    VE_RGB_WORDS(SinePlasmaRecord, color, 255, 255, 255),
    VE_COMPOSITE_WORDS(SinePlasmaRecord, composite, kBlendAdd),
};

constexpr KindDesc kPlasmaKinds[] = {
    Kind<NoiseRecord, kNoiseWords>(kNoiseId, RunNoise),
    Kind<BlobsRecord, kBlobsWords>(kBlobsId, RunBlobs),
    Kind<PlasmaRecord, kPlasmaWords>(kPlasmaId, RunPlasma),
    Kind<SinePlasmaRecord, kSinePlasmaWords>(kSinePlasmaId, RunSinePlasma),
};

}  // namespace

std::span<const KindDesc> PlasmaKinds() { return kPlasmaKinds; }
