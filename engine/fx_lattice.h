// Records and routines of the colour lattice generators Fractal Plasma and
// Perlin Noise: a lattice of random node colours interpolated over cells.
#pragma once

#include <cstdint>
#include <vector>

#include "descriptor.h"
#include "record.h"

struct FractalPlasmaRecord {
    EffectRecord head;
    int32_t variant;
    Rgb color;
    CompositeWords composite;
    int32_t fixedColors;  // 0: random node colours; else a random darkening
    int32_t quality;      // 0 Normal, 2 Best, anything else Good
};
static_assert(sizeof(FractalPlasmaRecord) == 52 && offsetof(FractalPlasmaRecord, quality) == 12 * 4);

// The largest Perlin Noise cell, in the clamps and on the panel.
constexpr Limit kPerlinCellMaxX = Canvas(Dim::Width, 2, 0);
constexpr Limit kPerlinCellMaxY = Canvas(Dim::Height, 2, 0);

struct PerlinNoiseRecord {
    EffectRecord head;
    int32_t variant;
    int32_t width;   // lattice cell width
    int32_t height;  // lattice cell height
    Rgb color;
    CompositeWords composite;
    int32_t fixedColors;
    int32_t quality;
};
static_assert(sizeof(PerlinNoiseRecord) == 60 && offsetof(PerlinNoiseRecord, quality) == 14 * 4);

enum LatticeQuality : int32_t { kQualityNormal = 0, kQualityGood = 1, kQualityBest = 2 };

// The lattice: side x side nodes of three bytes (blue, green, red), node
// (x, y) at (y x side + x) x 3. Every fill draws all its nodes.
struct ColorLattice {
    int32_t side = 0;
    std::vector<uint8_t> nodes;
    uint8_t* Node(int64_t x, int64_t y) { return nodes.data() + (y * side + x) * 3; }
};
extern ColorLattice g_colorLattice;
// Cells across and down of the lattice being drawn.
extern int32_t g_latticeWidth;
extern int32_t g_latticeHeight;

// a0 t^3 + a1 t^2 + a2 t + p1 in double precision with a0 = p3 - p2 - p0 +
// p1, a1 = p0 - p1 - a0, a2 = p2 - p0: p1 at t = 0, p2 at t = 1.
double CubicInterpolate(float p0, float p1, float p2, float p3, float t);
// Channel k of node (x, y): with g_seamless = 1 one lattice period added to a
// negative coordinate or taken from one at or past the lattice size; else
// negative coordinates read 0.
uint8_t LatticeAt(int32_t x, int32_t y, int32_t k);
// Draws the node colours of a fill of n x n nodes (more when the lattice
// needs them) for g_latticeWidth x g_latticeHeight cells.
void FillColorLattice(int32_t n, const Rgb& color, int32_t fixedColors);
// One octave of Fractal Plasma: a fill of 130 x 130 nodes for cells of
// cellWidth x cellHeight pixels, interpolated and added into the layer with
// the amplitude (out of 256).
void RenderColorLattice(int32_t quality, int32_t amplitude, int32_t cellWidth, int32_t cellHeight, int32_t red,
                        int32_t green, int32_t blue, int32_t fixedColors);
