// The panels of the curve generators: Splines, Worms, Fibers, Trees.
#include "catalogue.h"
#include "fx_curves.h"
#include "paneltables.h"

namespace {

// Knots and Quality both start at 2; the Step, Thickness, Hardness and colour macros take their
// ids as arguments because each curve panel places them differently, while VE_GENERATOR_COMMON
// always adds box 1002 with sliders 1026, 1027 and 1029 and blend combo 1030.
constexpr ControlDesc kSplines[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(SplinesRecord),
    VE_AMOUNT_SLIDER(SplinesRecord),
    Slider(1024, 1050, "Knots:", VE_FIELD(SplinesRecord, knots), 2, kMostKnots),
    Slider(1028, 1051, "Quality:", VE_FIELD(SplinesRecord, quality), 2, kMostQuality),
    Slider(1025, 1052, "Max Length:", VE_FIELD(SplinesRecord, maxLength), Fixed(1), kBig),
    VE_STEP_SLIDER(SplinesRecord, 1033, 1076),
    VE_THICKNESS_SLIDER(SplinesRecord, 1019, 1053),
    VE_HARDNESS_SLIDER(SplinesRecord, 1032, 1073),
    VE_RGB_SLIDERS(SplinesRecord, color, 1020, 1021, 1022, 1054, 1055, 1059),
    VE_FIXED_COLORS(SplinesRecord),
    VE_GENERATOR_COMMON(SplinesRecord, composite),
};

// Worms has no Knots or Quality, so its later sliders shift down: Thickness sits at 1025/1052,
// Hardness at 1031/1073, and the colours at 1019 to 1021 with edits 1053 to 1055.
constexpr ControlDesc kWorms[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(WormsRecord),
    VE_AMOUNT_SLIDER(WormsRecord),
    Slider(1024, 1050, "Maximum Length:", VE_FIELD(WormsRecord, maxLength), Fixed(1), kBig),
    Slider(1028, 1051, "Twirl:", VE_FIELD(WormsRecord, twirl), 1, 128),
    VE_THICKNESS_SLIDER(WormsRecord, 1025, 1052),
    VE_HARDNESS_SLIDER(WormsRecord, 1031, 1073),
    VE_RGB_SLIDERS(WormsRecord, color, 1019, 1020, 1021, 1053, 1054, 1055),
    VE_FIXED_COLORS(WormsRecord),
    VE_GENERATOR_COMMON(WormsRecord, composite),
};

// Fibers has no Amount slider and no Fixed Colors check; Range begins at Fixed(4), and both Range
// and Bend end at bounds of their own, kFibersRangeMax and kFibersBendMax.
constexpr ControlDesc kFibers[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(FibersRecord),
    Slider(1023, 1049, "Range:", VE_FIELD(FibersRecord, range), Fixed(4), kFibersRangeMax),
    Slider(1024, 1050, "Bend:", VE_FIELD(FibersRecord, bend), Fixed(1), kFibersBendMax),
    VE_STEP_SLIDER(FibersRecord, 1032, 1075),
    Slider(1028, 1051, "Spot:", VE_FIELD(FibersRecord, spot), 1, 64),
    VE_THICKNESS_SLIDER(FibersRecord, 1025, 1052),
    VE_HARDNESS_SLIDER(FibersRecord, 1031, 1073),
    VE_RGB_SLIDERS(FibersRecord, color, 1019, 1020, 1021, 1053, 1054, 1055),
    VE_GENERATOR_COMMON(FibersRecord, composite),
};

// Pomp sits at 1034/1077, ahead of the sliders at 1024 onwards; Size is the only slider here that
// can reach Fixed(0), and Angle runs from 0 to 359.
constexpr ControlDesc kTrees[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(TreesRecord),
    VE_AMOUNT_SLIDER(TreesRecord),
    Slider(1034, 1077, "Pomp:", VE_FIELD(TreesRecord, pomp), kLeastPomp, kMostPomp),
    Slider(1024, 1050, "Size:", VE_FIELD(TreesRecord, size), Fixed(0), kBigLess1),
    Slider(1028, 1051, "Branches:", VE_FIELD(TreesRecord, branches), 1, kMostTreeLevels),
    Slider(1025, 1052, "Angle:", VE_FIELD(TreesRecord, angle), 0, 359),
    VE_STEP_SLIDER(TreesRecord, 1033, 1076),
    VE_THICKNESS_SLIDER(TreesRecord, 1019, 1053),
    VE_HARDNESS_SLIDER(TreesRecord, 1032, 1073),
    VE_RGB_SLIDERS(TreesRecord, color, 1020, 1021, 1022, 1054, 1055, 1059),
    VE_FIXED_COLORS(TreesRecord),
    VE_GENERATOR_COMMON(TreesRecord, composite),
};

// Each add rule list begins with NewVariant, so every added curve record gets a random variant up
// to 32767 before its sizes are scaled to the canvas.
constexpr AddRule kSplinesAdd[] = {NewVariant(VE_FIELD(SplinesRecord, variant)),
                                   Scaled(VE_FIELD(SplinesRecord, maxLength), Dim::Big, 2)};
constexpr AddRule kWormsAdd[] = {NewVariant(VE_FIELD(WormsRecord, variant)),
                                 Scaled(VE_FIELD(WormsRecord, maxLength), Dim::Big, 2)};
// Range and Bend both follow the canvas's Big dimension, with the divisors 8 and 16.
constexpr AddRule kFibersAdd[] = {NewVariant(VE_FIELD(FibersRecord, variant)),
                                  Scaled(VE_FIELD(FibersRecord, range), Dim::Big, 8),
                                  Scaled(VE_FIELD(FibersRecord, bend), Dim::Big, 16)};
// Trees scales its Size field, not a length, with the divisor 8.
constexpr AddRule kTreesAdd[] = {NewVariant(VE_FIELD(TreesRecord, variant)),
                                 Scaled(VE_FIELD(TreesRecord, size), Dim::Big, 8)};

// All four rows use the generic panel and fit any record layout, since they leave the factory as
// nullptr and layoutBytes as 0.
constexpr PanelTable kTables[] = {
    {kSplinesId, kSplines, kSplinesAdd},
    {kWormsId, kWorms, kWormsAdd},
    {kFibersId, kFibers, kFibersAdd},
    {kTreesId, kTrees, kTreesAdd},
};

}  // namespace

// The catalogue position of each row comes from its kind id, so the order of these rows does not
// matter to the lookup.
std::span<const PanelTable> CurvePanels() { return kTables; }
