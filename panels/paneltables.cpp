// The control tables of the buffer, Sprites, colour adjustment, stroke and
// curve panels. Word indices are those of the stored records; the names are
// the ones of each kind's descriptor table.
#include <array>

#include "catalogue.h"
#include "paneltable.h"

namespace {

constexpr Limit kBigLess1 = Canvas(Dim::Big, 1, -1);
constexpr Limit kBig = Canvas(Dim::Big, 1, 0);

// The controls every brush generator panel shares, in the box
// "Additional Controls:", for records whose transparency word is t.
#define GENERATOR_COMMON(t)                                                        \
    Group(1002, "Additional Controls:"),                                           \
        Slider(1026, 1056, "Transparency:", t, "transparency", 0, 255, 3),         \
        Slider(1027, 1057, "XY-Offset:", t + 1, "xOffset", kOffsetLoX, kOffsetHiX), \
        Slider(1029, 1058, nullptr, t + 2, "yOffset", kOffsetLoY, kOffsetHiY), Blend(t + 3)

#define VARIANT Slider(1006, 1048, "Variant:", 3, "variant", 0, 32767)
#define RGB(r, g, b, w)                                       \
    Slider(r, r + 34, "Red:", w, "red", 0, 255),              \
        Slider(g, g + 34, "Green:", w + 1, "green", 0, 255),  \
        Slider(b, b + 34, "Blue:", w + 2, "blue", 0, 255)

// Lines, Circles and Rectangles share one layout; the sliders 1024 and 1028
// and the check box 1044 differ.
constexpr std::array<ControlDesc, 18> LinesLayout(ControlDesc size, ControlDesc second, ControlDesc check) {
    return {
        Group(1001, "Controls:"),
        VARIANT,
        Slider(1023, 1049, "Amount:", 4, "amount", 1, 5000),
        size,
        Slider(1032, 1075, "Step:", 18, "step", 1, 255),
        second,
        Slider(1025, 1052, "Thickness:", 7, "thickness", 1, 64),
        Slider(1031, 1073, "Hardness:", 17, "hardness", 1, 100),
        RGB(1019, 1020, 1021, 8),
        Check(1018, "Fixed Colors", 15, "fixedColors"),
        check,
        GENERATOR_COMMON(11),
    };
}

constexpr auto kLines = LinesLayout(Slider(1024, 1050, "Length:", 5, "length", Fixed(1), kBigLess1),
                                    Slider(1028, 1051, "Angle:", 6, "angle", 0, 359),
                                    Check(1044, "Lock", 16, "lock"));
constexpr auto kCircles =
    LinesLayout(Slider(1024, 1050, "Max Radius:", 5, "maxRadius", Fixed(1), kBigLess1),
                Slider(1028, 1051, "Additional Value:", 6, "additionalValue", Fixed(0), kBigLess1),
                Check(1044, "Filled", 16, "filled"));
constexpr auto kRectangles =
    LinesLayout(Slider(1024, 1050, "Width:", 5, "width", Fixed(1), Canvas(Dim::Width, 1, -1)),
                Slider(1028, 1051, "Height:", 6, "height", Fixed(1), Canvas(Dim::Height, 1, -1)),
                Check(1044, "Filled", 16, "filled"));

constexpr ControlDesc kPoints[] = {
    Group(1001, "Controls:"),
    VARIANT,
    Slider(1023, 1049, "Amount:", 4, "amount", 1, 5000),
    Slider(1025, 1052, "Thickness:", 5, "thickness", 1, 64),
    Slider(1031, 1073, "Hardness:", 14, "hardness", 1, 100),
    RGB(1019, 1020, 1021, 6),
    Check(1018, "Fixed Colors", 13, "fixedColors"),
    GENERATOR_COMMON(9),
};

constexpr ControlDesc kSplines[] = {
    Group(1001, "Controls:"),
    VARIANT,
    Slider(1023, 1049, "Amount:", 4, "amount", 1, 5000),
    Slider(1024, 1050, "Knots:", 5, "knots", 2, 64),
    Slider(1028, 1051, "Quality:", 6, "quality", 2, 255),
    Slider(1025, 1052, "Max Length:", 7, "maxLength", Fixed(1), kBig),
    Slider(1033, 1076, "Step:", 18, "step", 1, 255),
    Slider(1019, 1053, "Thickness:", 8, "thickness", 1, 64),
    Slider(1032, 1073, "Hardness:", 17, "hardness", 1, 100),
    Slider(1020, 1054, "Red:", 9, "red", 0, 255),
    Slider(1021, 1055, "Green:", 10, "green", 0, 255),
    Slider(1022, 1059, "Blue:", 11, "blue", 0, 255),
    Check(1018, "Fixed Colors", 16, "fixedColors"),
    GENERATOR_COMMON(12),
};

constexpr ControlDesc kWorms[] = {
    Group(1001, "Controls:"),
    VARIANT,
    Slider(1023, 1049, "Amount:", 4, "amount", 1, 5000),
    Slider(1024, 1050, "Maximum Length:", 5, "maxLength", Fixed(1), kBig),
    Slider(1028, 1051, "Twirl:", 6, "twirl", 1, 128),
    Slider(1025, 1052, "Thickness:", 7, "thickness", 1, 64),
    Slider(1031, 1073, "Hardness:", 16, "hardness", 1, 100),
    RGB(1019, 1020, 1021, 8),
    Check(1018, "Fixed Colors", 15, "fixedColors"),
    GENERATOR_COMMON(11),
};

constexpr ControlDesc kFibers[] = {
    Group(1001, "Controls:"),
    VARIANT,
    Slider(1023, 1049, "Range:", 4, "range", Fixed(4), Canvas(Dim::Big, 2, 0)),
    Slider(1024, 1050, "Bend:", 5, "bend", Fixed(1), Canvas(Dim::Big, 4, 0)),
    Slider(1032, 1075, "Step:", 12, "step", 1, 255),
    Slider(1028, 1051, "Spot:", 6, "spot", 1, 64),
    Slider(1025, 1052, "Thickness:", 7, "thickness", 1, 64),
    Slider(1031, 1073, "Hardness:", 11, "hardness", 1, 100),
    RGB(1019, 1020, 1021, 8),
    GENERATOR_COMMON(13),
};

constexpr ControlDesc kTrees[] = {
    Group(1001, "Controls:"),
    VARIANT,
    Slider(1023, 1049, "Amount:", 4, "amount", 1, 5000),
    Slider(1034, 1077, "Pomp:", 19, "pomp", 1, 100),
    Slider(1024, 1050, "Size:", 5, "size", Fixed(0), kBigLess1),
    Slider(1028, 1051, "Branches:", 6, "branches", 1, 10),
    Slider(1025, 1052, "Angle:", 7, "angle", 0, 359),
    Slider(1033, 1076, "Step:", 18, "step", 1, 255),
    Slider(1019, 1053, "Thickness:", 8, "thickness", 1, 64),
    Slider(1032, 1073, "Hardness:", 17, "hardness", 1, 100),
    Slider(1020, 1054, "Red:", 9, "red", 0, 255),
    Slider(1021, 1055, "Green:", 10, "green", 0, 255),
    Slider(1022, 1059, "Blue:", 11, "blue", 0, 255),
    Check(1018, "Fixed Colors", 16, "fixedColors"),
    GENERATOR_COMMON(12),
};

constexpr ControlDesc kSprites[] = {
    Group(1001, "Controls:"),
    VARIANT,
    Slider(1023, 1049, "Amount:", 4, "amount", 1, 5000),
    Slider(1024, 1050, "Size:", 5, "spriteSize", Fixed(1), kBigLess1),
    Slider(1028, 1051, "Transparency:", 6, "transparency", 0, 255),
    Slider(1025, 1052, "X Offset:", 7, "xOffset", kOffsetLoX, kOffsetHiX),
    Slider(1019, 1053, "Y Offset:", 8, "yOffset", kOffsetLoY, kOffsetHiY),
    Blend(10),
    Buffers(1124, nullptr, nullptr, 11),
    Check(1074, "Fixed Size", 9, "fixedSize"),
};

constexpr ControlDesc kMoveToBuffer[] = {
    Group(1001, "Controls:"),
    Buffers(1124, "Move Image to:", nullptr, 3),
};

constexpr ControlDesc kExchangeBuffer[] = {
    Group(1001, "Controls:"),
    Buffers(1124, "Exchange Image with:", nullptr, 3),
};

// Connect Buffer and Add to Buffer share their first controls.
#define COMPOSITE_CONTROLS                                                          \
    Group(1002, "Controls:"), Blend(6),                                             \
        Slider(1026, 1048, "Transparency:", 3, "transparency", 0, 255),             \
        Slider(1027, 1049, "XY-Offset:", 4, "xOffset", kOffsetLoX, kOffsetHiX),     \
        Slider(1029, 1050, nullptr, 5, "yOffset", kOffsetLoY, kOffsetHiY)

constexpr ControlDesc kConnectBuffer[] = {
    COMPOSITE_CONTROLS,
    Buffers(1125, "Connect:", "with Image", 7),
    Mask(1126, "Use:", "as alpha mask", 8),
};

constexpr ControlDesc kAddToBuffer[] = {
    COMPOSITE_CONTROLS,
    Buffers(1125, "Add Image to:", nullptr, 7),
};

constexpr ControlDesc kNoControls[] = {Text(1014, "No Controls.")};

// The colour adjustments: one box "Controls:" with sliders at these ids.
#define ADJUST3(l0, n0, l1, n1, l2, n2, lo, hi)                 \
    Group(1001, "Controls:"), Slider(1006, 1048, l0, 3, n0, lo, hi), \
        Slider(1023, 1049, l1, 4, n1, lo, hi), Slider(1024, 1050, l2, 5, n2, lo, hi)

constexpr ControlDesc kGamma[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Percents:", 3, "gammaPercent", 1, 1000),
};
constexpr ControlDesc kBrightness[] = {
    ADJUST3("Red in Percents:", "redPercent", "Green in Percents:", "greenPercent",
            "Blue in Percents:", "bluePercent", 0, 1000),
};
constexpr ControlDesc kThreshold[] = {
    ADJUST3("Minimum:", "minimum", "Maximum:", "maximum", "Smooth:", "smooth", 0, 255),
};
constexpr ControlDesc kContrast[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Percents:", 3, "contrastPercent", 0, 500),
};
constexpr ControlDesc kColorize[] = {
    ADJUST3("Red:", "red", "Green:", "green", "Blue:", "blue", 0, 512),
};
constexpr ControlDesc kShifter[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "X Red Shift:", 3, "xRedShift", kOffsetLoX, kOffsetHiX),
    Slider(1023, 1049, "Y Red Shift:", 4, "yRedShift", kOffsetLoY, kOffsetHiY),
    Slider(1024, 1050, "X Green Shift:", 5, "xGreenShift", kOffsetLoX, kOffsetHiX),
    Slider(1028, 1051, "Y Green Shift:", 6, "yGreenShift", kOffsetLoY, kOffsetHiY),
    Slider(1025, 1052, "X Blue Shift:", 7, "xBlueShift", kOffsetLoX, kOffsetHiX),
    Slider(1019, 1053, "Y Blue Shift:", 8, "yBlueShift", kOffsetLoY, kOffsetHiY),
};
constexpr ControlDesc kHsv[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Hue:", 3, "hue", 0, 360),
    Slider(1023, 1049, "Saturation:", 4, "saturation", 0, 200),
    Slider(1024, 1050, "Value:", 5, "value", 0, 200),
};

constexpr AddRule kLinesAdd[] = {NewVariant(), Scaled(5, "length", Dim::Big, 8)};
constexpr AddRule kVariantAdd[] = {NewVariant()};
constexpr AddRule kCirclesAdd[] = {NewVariant(), Scaled(5, "maxRadius", Dim::Big, 8)};
constexpr AddRule kRectanglesAdd[] = {NewVariant(), Scaled(5, "width", Dim::Width, 8),
                                      Scaled(6, "height", Dim::Height, 8)};
constexpr AddRule kSplinesAdd[] = {NewVariant(), Scaled(7, "maxLength", Dim::Big, 2)};
constexpr AddRule kWormsAdd[] = {NewVariant(), Scaled(5, "maxLength", Dim::Big, 2)};
constexpr AddRule kFibersAdd[] = {NewVariant(), Scaled(4, "range", Dim::Big, 8),
                                  Scaled(5, "bend", Dim::Big, 16)};
constexpr AddRule kTreesAdd[] = {NewVariant(), Scaled(5, "size", Dim::Big, 8)};
constexpr AddRule kSpritesAdd[] = {NewVariant(), Scaled(5, "spriteSize", Dim::Big, 4)};

constexpr PanelTable kPanelTables[] = {
    {"CLinesDlg", 1, 140, 1, 76, kLines, kLinesAdd},
    {"CPointsDlg", 2, 215, 43, 60, kPoints, kVariantAdd},
    {"CCirclesDlg", 3, 149, 2, 76, kCircles, kCirclesAdd},
    {"CRectanglesDlg", 4, 152, 3, 76, kRectangles, kRectanglesAdd},
    {"CSplinesDlg", 5, 164, 4, 76, kSplines, kSplinesAdd},
    {"CWormsDlg", 6, 205, 37, 68, kWorms, kWormsAdd},
    {"CFibersDlg", 7, 308, 59, 68, kFibers, kFibersAdd},
    {"CTreesDlg", 8, 307, 58, 80, kTrees, kTreesAdd},
    {"CSpritesDlg", 12, 318, 60, 48, kSprites, kSpritesAdd},
    {"CMoveToBufferDlg", 48, 170, 12, 16, kMoveToBuffer, {}},
    {"CExchangeBufferDlg", 49, 201, 34, 16, kExchangeBuffer, {}},
    {"CConnectBufferDlg", 50, 180, 15, 36, kConnectBuffer, {}},
    {"CAddToBufferDlg", 51, 202, 33, 32, kAddToBuffer, {}},
    {"CClearImageDlg", 52, 171, 8, 16, kNoControls, {}},
    {"CGammaCorrectionDlg", 53, 168, 9, 16, kGamma, {}},
    {"CBrightnessDlg", 54, 169, 10, 24, kBrightness, {}},
    {"CThresholdDlg", 55, 196, 30, 24, kThreshold, {}},
    {"CInversionDlg", 56, 198, 29, 16, kNoControls, {}},
    {"CContrastDlg", 57, 199, 31, 16, kContrast, {}},
    {"CColorizeDlg", 58, 197, 28, 24, kColorize, {}},
    {"CShifterDlg", 59, 216, 44, 36, kShifter, {}},
    {"CHSVDlg", 60, 200, 32, 24, kHsv, {}},
};

}  // namespace

const PanelTable* FindPanelTable(int position) {
    for (const PanelTable& s : kPanelTables)
        if (s.position == position) return &s;
    return nullptr;
}
