// The panels of the colour lattices: Perlin Noise, Fractal Plasma.
#include "catalogue.h"
#include "fx_lattice.h"
#include "paneltables.h"

namespace {

// The stored quality value picks the name: 0 Normal, 1 Good, 2 Best.
constexpr const char* kQualityNames[] = {"Normal", "Good", "Best"};

// The quality combos show "Good" until a record is loaded.
constexpr ControlDesc kFractalPlasma[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(FractalPlasmaRecord),
    VE_RGB_SLIDERS(FractalPlasmaRecord, color, 1023, 1024, 1028, 1049, 1050, 1051),
    Choice(1031, "Quality:", VE_FIELD(FractalPlasmaRecord, quality), kQualityNames, kQualityGood),
    VE_FIXED_COLORS(FractalPlasmaRecord),
    VE_GENERATOR_COMMON(FractalPlasmaRecord, composite),
};

// Cells of ceil(side / 64) (at least 1) .. side / 2 pixels.
constexpr Limit kCellMinX{Dim::Width, 1, 64, 0, true};
// On a 640 by 480 canvas the cells start at 10 by 8, since 480 / 64 = 7.5 rounds up to 8.
constexpr Limit kCellMinY{Dim::Height, 1, 64, 0, true};
// The colour sliders move to 1028, 1025 and 1019 because 1023 and 1024 hold the cell width and
// height.
constexpr ControlDesc kPerlinNoise[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(PerlinNoiseRecord),
    Slider(1023, 1049, "Width:", VE_FIELD(PerlinNoiseRecord, width), kCellMinX, kPerlinCellMaxX),
    Slider(1024, 1050, "Height:", VE_FIELD(PerlinNoiseRecord, height), kCellMinY, kPerlinCellMaxY),
    VE_RGB_SLIDERS(PerlinNoiseRecord, color, 1028, 1025, 1019, 1051, 1052, 1053),
    Choice(1031, "Quality:", VE_FIELD(PerlinNoiseRecord, quality), kQualityNames, kQualityGood),
    VE_FIXED_COLORS(PerlinNoiseRecord),
    VE_GENERATOR_COMMON(PerlinNoiseRecord, composite),
};

constexpr AddRule kFractalPlasmaAdd[] = {NewVariant(VE_FIELD(FractalPlasmaRecord, variant))};
// A new entry gets cells of a quarter of each side, e.g. 160 by 120 on a 640 by 480 canvas, inside
// the 10..320 and 8..240 ranges.
constexpr AddRule kPerlinNoiseAdd[] = {NewVariant(VE_FIELD(PerlinNoiseRecord, variant)),
                                       Scaled(VE_FIELD(PerlinNoiseRecord, width), Dim::Width, 4),
                                       Scaled(VE_FIELD(PerlinNoiseRecord, height), Dim::Height, 4)};

// Both lattices get a new variant when an entry is added.
constexpr PanelTable kTables[] = {
    {kFractalPlasmaId, kFractalPlasma, kFractalPlasmaAdd},
    {kPerlinNoiseId, kPerlinNoise, kPerlinNoiseAdd},
};

}  // namespace

std::span<const PanelTable> LatticePanels() { return kTables; }
