// The panels of the special effects: Zoom, Rotate, Seamless, Border, Tilt.
#include "catalogue.h"
#include "fx_special.h"
#include "paneltables.h"
#include "zoompanel.h"

namespace {

// The offset sliders are 1023 and 1024, the ids CZoomDlg reloads as kOffsetXSlider and
// kOffsetYSlider, so they must change together.
constexpr ControlDesc kZoom[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Zoom in Percents:", VE_FIELD(ZoomRecord, zoomInPercents), 1, 1600),
    Slider(1023, 1049, "X Offset:", VE_FIELD(ZoomRecord, xOffset), kOffsetLoX, kOffsetHiX),
    Slider(1024, 1050, "Y Offset:", VE_FIELD(ZoomRecord, yOffset), kOffsetLoY, kOffsetHiY),
    Check(1110, "Antialiasing", VE_FIELD(ZoomRecord, antialiasing)),
};
constexpr ControlDesc kRotate[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Angle:", VE_FIELD(RotateRecord, angle), -360, 360),
    Slider(1023, 1049, "Scale:", VE_FIELD(RotateRecord, scale), 1, 800),
};
constexpr ControlDesc kSeamless[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Distribution:", VE_FIELD(SeamlessRecord, distribution), Fixed(1), Canvas(Dim::Small, 2, -1)),
};
// Border, unlike the rest here, lays out its own blend, colour, transparency and offset controls
// in group 1002; the Y offset slider has no label of its own.
constexpr ControlDesc kBorder[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Size:", VE_FIELD(BorderRecord, size), Fixed(1), Canvas(Dim::Small, 2, 0)),
    Group(1002, "Additional Controls:"),
    Blend(VE_FIELD(BorderRecord, composite.blendCode)),
    Beside(ColorPick(1097, nullptr, VE_FIELD(BorderRecord, color))),
    Slider(1026, 1056, "Transparency:", VE_FIELD(BorderRecord, composite.transparency), 0, 255, 3),
    Slider(1027, 1057, "XY-Offset:", VE_FIELD(BorderRecord, composite.xOffset), kOffsetLoX, kOffsetHiX),
    Slider(1029, 1058, nullptr, VE_FIELD(BorderRecord, composite.yOffset), kOffsetLoY, kOffsetHiY),
};
// Tilt's offsets take both ends of their ranges from the canvas width and height.
constexpr ControlDesc kTilt[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "X-Offset:", VE_FIELD(TiltRecord, xOffset), Canvas(Dim::Width, 1, 0, -2), Canvas(Dim::Width, 1, 0, 2)),
    Slider(1023, 1049, "Y Offset:", VE_FIELD(TiltRecord, yOffset), Canvas(Dim::Height, 1, 0, -2),
           Canvas(Dim::Height, 1, 0, 2)),
};

// A new Seamless entry blends a quarter of the smaller side.
constexpr AddRule kSeamlessAdd[] = {Scaled(VE_FIELD(SeamlessRecord, distribution), Dim::Small, 4)};

// Only Zoom has a class of its own, and only Seamless has add rules.
constexpr PanelTable kTables[] = {
    {kZoomId, kZoom, {}, PanelOf<CZoomDlg>},
    {kRotateId, kRotate, {}},
    {kSeamlessId, kSeamless, kSeamlessAdd},
    {kBorderId, kBorder, {}},
    {kTiltId, kTilt, {}},
};

}  // namespace

std::span<const PanelTable> SpecialPanels() { return kTables; }
