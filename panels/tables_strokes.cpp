// The panels of the stroke generators: Lines, Points, Circles, Rectangles.
#include "catalogue.h"
#include "fx_strokes.h"
#include "paneltables.h"

namespace {

// Lines, Circles and Rectangles share one layout; the sliders 1024 and 1028
// and the check box 1044 differ.
#define LINES_LAYOUT(R, size, second, check)                                                              \
    Group(1001, "Controls:"), VE_VARIANT_SLIDER(R), VE_AMOUNT_SLIDER(R), size,                            \
        VE_STEP_SLIDER(R, 1032, 1075), second, VE_THICKNESS_SLIDER(R, 1025, 1052),                        \
        VE_HARDNESS_SLIDER(R, 1031, 1073), VE_RGB_SLIDERS(R, color, 1019, 1020, 1021, 1053, 1054, 1055),  \
        VE_FIXED_COLORS(R), check, VE_GENERATOR_COMMON(R, composite)

// The macro's arguments fill fixed slots: Length goes after the amount slider, Angle after the
// step slider, and Lock is check 1044.
constexpr ControlDesc kLines[] = {
    LINES_LAYOUT(LinesRecord, Slider(1024, 1050, "Length:", VE_FIELD(LinesRecord, length), Fixed(1), kBigLess1),
                 Slider(1028, 1051, "Angle:", VE_FIELD(LinesRecord, angle), 0, 359),
                 Check(1044, "Lock", VE_FIELD(LinesRecord, lock))),
};
constexpr ControlDesc kCircles[] = {
    LINES_LAYOUT(CirclesRecord,
                 Slider(1024, 1050, "Max Radius:", VE_FIELD(CirclesRecord, maxRadius), Fixed(1), kBigLess1),
                 Slider(1028, 1051, "Additional Value:", VE_FIELD(CirclesRecord, additionalValue), Fixed(0),
                        kBigLess1),
                 Check(1044, "Filled", VE_FIELD(CirclesRecord, filled))),
};
constexpr ControlDesc kRectangles[] = {
    LINES_LAYOUT(RectanglesRecord,
                 Slider(1024, 1050, "Width:", VE_FIELD(RectanglesRecord, width), Fixed(1), Canvas(Dim::Width, 1, -1)),
                 Slider(1028, 1051, "Height:", VE_FIELD(RectanglesRecord, height), Fixed(1),
                        Canvas(Dim::Height, 1, -1)),
                 Check(1044, "Filled", VE_FIELD(RectanglesRecord, filled))),
};

// Points does not use the macro, having no step, size, second slider or check, but it keeps the
// macro's ids for thickness, hardness and colour.
constexpr ControlDesc kPoints[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(PointsRecord),
    VE_AMOUNT_SLIDER(PointsRecord),
    VE_THICKNESS_SLIDER(PointsRecord, 1025, 1052),
    VE_HARDNESS_SLIDER(PointsRecord, 1031, 1073),
    VE_RGB_SLIDERS(PointsRecord, color, 1019, 1020, 1021, 1053, 1054, 1055),
    VE_FIXED_COLORS(PointsRecord),
    VE_GENERATOR_COMMON(PointsRecord, composite),
};

// A Big dimension of 640 gives a new line a length of 80.
constexpr AddRule kLinesAdd[] = {NewVariant(VE_FIELD(LinesRecord, variant)),
                                 Scaled(VE_FIELD(LinesRecord, length), Dim::Big, 8)};
constexpr AddRule kPointsAdd[] = {NewVariant(VE_FIELD(PointsRecord, variant))};
constexpr AddRule kCirclesAdd[] = {NewVariant(VE_FIELD(CirclesRecord, variant)),
                                   Scaled(VE_FIELD(CirclesRecord, maxRadius), Dim::Big, 8)};
// On a 640 by 480 canvas a new entry gets 80 by 60 rectangles.
constexpr AddRule kRectanglesAdd[] = {NewVariant(VE_FIELD(RectanglesRecord, variant)),
                                      Scaled(VE_FIELD(RectanglesRecord, width), Dim::Width, 8),
                                      Scaled(VE_FIELD(RectanglesRecord, height), Dim::Height, 8)};

// All four stroke panels give a new entry a new variant.
constexpr PanelTable kTables[] = {
    {kLinesId, kLines, kLinesAdd},
    {kPointsId, kPoints, kPointsAdd},
    {kCirclesId, kCircles, kCirclesAdd},
    {kRectanglesId, kRectangles, kRectanglesAdd},
};

}  // namespace

std::span<const PanelTable> StrokePanels() { return kTables; }
