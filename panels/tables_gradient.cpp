// The panels of Gradient Map (a class of its own) and Pattern.
#include "catalogue.h"
#include "fx_gradient.h"
#include "gradientmappanel.h"
#include "paneltables.h"

namespace {

// The stored form value picks the name: 0 is Square, whose range the table's factor slider uses,
// through 3 for Vertical.
constexpr const char* kFormNames[] = {"Square", "Radial", "Horizontal", "Vertical"};
// The stored pattern value picks the name, from 0 for Checkerboard to 5 for Filled Circles.
constexpr const char* kPatternNames[] = {"Checkerboard",     "Bricks",         "Grid",
                                         "Horizontal Lines", "Vertical Lines", "Filled Circles"};

// The factor's range here is the Square form's; the panel ranges it by the
// loaded form (CGradientMapDlg).
constexpr ControlDesc kGradientMap[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Factor:", VE_FIELD(GradientMapRecord, factor), Fixed(1), Canvas(Dim::Small, 1, -1)),
    VE_RGB_SLIDERS(GradientMapRecord, color, 1023, 1024, 1028, 1049, 1050, 1051),
    Choice(1105, "Form:", VE_FIELD(GradientMapRecord, form), kFormNames),
    VE_GENERATOR_COMMON(GradientMapRecord, composite),
};

constexpr ControlDesc kPattern[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Horizontal Amount:", VE_FIELD(PatternRecord, horizontalAmount), Fixed(1),
           kPatternAmountMaxX),
    Slider(1023, 1049, "Vertical Amount:", VE_FIELD(PatternRecord, verticalAmount), Fixed(1),
           kPatternAmountMaxY),
    VE_STEP_SLIDER(PatternRecord, 1020, 1054),
    VE_THICKNESS_SLIDER(PatternRecord, 1024, 1050),
    Beside(VE_HARDNESS_SLIDER(PatternRecord, 1028, 1051)),
    Choice(1031, "Pattern:", VE_FIELD(PatternRecord, pattern), kPatternNames),
    Check(1074, "Invert", VE_FIELD(PatternRecord, invert)),
    VE_GENERATOR_COMMON(PatternRecord, composite),
};

// A new Gradient Map entry gets a factor of half the smaller canvas side, e.g. 240 on a 640 by 480
// canvas.
constexpr AddRule kGradientMapAdd[] = {Scaled(VE_FIELD(GradientMapRecord, factor), Dim::Small, 2)};

// Gradient Map is built by CGradientMapDlg through PanelOf; Pattern uses the table alone and has
// no add rules.
constexpr PanelTable kTables[] = {
    {kGradientMapId, kGradientMap, kGradientMapAdd, PanelOf<CGradientMapDlg>},
    {kPatternId, kPattern, {}},
};

}  // namespace

std::span<const PanelTable> GradientPanels() { return kTables; }
