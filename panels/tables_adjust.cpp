// The panels of the colour adjustments.
#include "catalogue.h"
#include "fx_adjust.h"
#include "paneltables.h"

namespace {

// The colour adjustments: one box "Controls:" with sliders at these ids.
#define ADJUST3(R, l0, f0, l1, f1, l2, f2, lo, hi)                                                  \
    Group(1001, "Controls:"), Slider(1006, 1048, l0, VE_FIELD(R, f0), lo, hi),                      \
        Slider(1023, 1049, l1, VE_FIELD(R, f1), lo, hi), Slider(1024, 1050, l2, VE_FIELD(R, f2), lo, hi)

// Gamma has a single slider from 1 to 1000 percent, on 1006/1048, the same slider and edit pair
// that ADJUST3 uses for its first slider.
constexpr ControlDesc kGamma[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Percents:", VE_FIELD(GammaRecord, gammaPercent), 1, 1000),
};
// ADJUST3 expands to the "Controls:" box and three sliders, 1006/1048, 1023/1049 and 1024/1050, so
// each channel's percentage runs from 0 to 1000 here.
constexpr ControlDesc kBrightness[] = {
    ADJUST3(BrightnessRecord, "Red in Percents:", redPercent, "Green in Percents:", greenPercent,
            "Blue in Percents:", bluePercent, 0, 1000),
};
constexpr ControlDesc kThreshold[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Minimum:", VE_FIELD(ThresholdRecord, minimum), 0, 255),
    Slider(1023, 1049, "Maximum:", VE_FIELD(ThresholdRecord, maximum), 0, 255),
    Slider(1024, 1050, "Smooth:", VE_FIELD(ThresholdRecord, smooth), 0, kMostThresholdPasses),
};
constexpr ControlDesc kContrast[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Percents:", VE_FIELD(ContrastRecord, contrastPercent), 0, 500),
};
constexpr ControlDesc kColorize[] = {
    ADJUST3(ColorizeRecord, "Red:", color.red, "Green:", color.green, "Blue:", color.blue, 0, 512),
};
// Each X shift takes the horizontal offset limits and each Y shift the vertical ones; the slider
// ids are not consecutive after 1024 (1028, 1025, 1019), while the edits run from 1048 to 1053.
constexpr ControlDesc kShifter[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "X Red Shift:", VE_FIELD(ShifterRecord, xRedShift), kOffsetLoX, kOffsetHiX),
    Slider(1023, 1049, "Y Red Shift:", VE_FIELD(ShifterRecord, yRedShift), kOffsetLoY, kOffsetHiY),
    Slider(1024, 1050, "X Green Shift:", VE_FIELD(ShifterRecord, xGreenShift), kOffsetLoX, kOffsetHiX),
    Slider(1028, 1051, "Y Green Shift:", VE_FIELD(ShifterRecord, yGreenShift), kOffsetLoY, kOffsetHiY),
    Slider(1025, 1052, "X Blue Shift:", VE_FIELD(ShifterRecord, xBlueShift), kOffsetLoX, kOffsetHiX),
    Slider(1019, 1053, "Y Blue Shift:", VE_FIELD(ShifterRecord, yBlueShift), kOffsetLoY, kOffsetHiY),
};
constexpr ControlDesc kHsv[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Hue:", VE_FIELD(HsvRecord, hue), 0, 360),
    Slider(1023, 1049, "Saturation:", VE_FIELD(HsvRecord, saturation), 0, 200),
    Slider(1024, 1050, "Value:", VE_FIELD(HsvRecord, value), 0, 200),
};

// None of these rows names add rules, a factory or a layout size, so the generic panel reads every
// row, nothing is written into an added record, and the row fits any record layout; Inversion
// shows only the text "No Controls.".
constexpr PanelTable kTables[] = {
    {kGammaCorrectionId, kGamma, {}},
    {kBrightnessId, kBrightness, {}},
    {kThresholdId, kThreshold, {}},
    {kInversionId, kNoControls, {}},
    {kContrastId, kContrast, {}},
    {kColorizeId, kColorize, {}},
    {kShifterId, kShifter, {}},
    {kHSVId, kHsv, {}},
};

}  // namespace

// FindPanelTable walks this span together with the other families' spans and matches each row by
// its catalogue position.
std::span<const PanelTable> AdjustPanels() { return kTables; }
