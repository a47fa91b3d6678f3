// The control tables of the buffer, Sprites, colour adjustment, stroke,
// curve and colour-field panels. Every control names the record field it
// edits.
#include <array>
#include <cctype>

#include "catalogue.h"
#include "fx_adjust.h"
#include "fx_buffer.h"
#include "fx_curves.h"
#include "fx_gradient.h"
#include "fx_lattice.h"
#include "fx_plasma.h"
#include "fx_strokes.h"
#include "paneltable.h"
#include "picture.h"

namespace {

constexpr Limit kBigLess1 = Canvas(Dim::Big, 1, -1);
constexpr Limit kBig = Canvas(Dim::Big, 1, 0);

#define AMOUNT(R) Slider(1023, 1049, "Amount:", VE_FIELD(R, amount), 1, 5000)
#define THICKNESS(R, id, edit) Slider(id, edit, "Thickness:", VE_FIELD(R, thickness), 1, 64)
#define HARDNESS(R, id, edit) Slider(id, edit, "Hardness:", VE_FIELD(R, hardness), 1, 100)
#define STEP(R, id, edit) Slider(id, edit, "Step:", VE_FIELD(R, step), 1, 255)
#define FIXED_COLORS(R) Check(1018, "Fixed Colors", VE_FIELD(R, fixedColors))

// Lines, Circles and Rectangles share one layout; the sliders 1024 and 1028
// and the check box 1044 differ.
#define LINES_LAYOUT(R, size, second, check)                                                    \
    Group(1001, "Controls:"), VE_VARIANT_SLIDER(R), AMOUNT(R), size, STEP(R, 1032, 1075), second, \
        THICKNESS(R, 1025, 1052), HARDNESS(R, 1031, 1073),                                       \
        VE_RGB_SLIDERS(R, color, 1019, 1020, 1021, 1053, 1054, 1055), FIXED_COLORS(R), check,    \
        VE_GENERATOR_COMMON(R, composite)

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

constexpr ControlDesc kPoints[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(PointsRecord),
    AMOUNT(PointsRecord),
    THICKNESS(PointsRecord, 1025, 1052),
    HARDNESS(PointsRecord, 1031, 1073),
    VE_RGB_SLIDERS(PointsRecord, color, 1019, 1020, 1021, 1053, 1054, 1055),
    FIXED_COLORS(PointsRecord),
    VE_GENERATOR_COMMON(PointsRecord, composite),
};

constexpr ControlDesc kSplines[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(SplinesRecord),
    AMOUNT(SplinesRecord),
    Slider(1024, 1050, "Knots:", VE_FIELD(SplinesRecord, knots), 2, 64),
    Slider(1028, 1051, "Quality:", VE_FIELD(SplinesRecord, quality), 2, 255),
    Slider(1025, 1052, "Max Length:", VE_FIELD(SplinesRecord, maxLength), Fixed(1), kBig),
    STEP(SplinesRecord, 1033, 1076),
    THICKNESS(SplinesRecord, 1019, 1053),
    HARDNESS(SplinesRecord, 1032, 1073),
    VE_RGB_SLIDERS(SplinesRecord, color, 1020, 1021, 1022, 1054, 1055, 1059),
    FIXED_COLORS(SplinesRecord),
    VE_GENERATOR_COMMON(SplinesRecord, composite),
};

constexpr ControlDesc kWorms[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(WormsRecord),
    AMOUNT(WormsRecord),
    Slider(1024, 1050, "Maximum Length:", VE_FIELD(WormsRecord, maxLength), Fixed(1), kBig),
    Slider(1028, 1051, "Twirl:", VE_FIELD(WormsRecord, twirl), 1, 128),
    THICKNESS(WormsRecord, 1025, 1052),
    HARDNESS(WormsRecord, 1031, 1073),
    VE_RGB_SLIDERS(WormsRecord, color, 1019, 1020, 1021, 1053, 1054, 1055),
    FIXED_COLORS(WormsRecord),
    VE_GENERATOR_COMMON(WormsRecord, composite),
};

constexpr ControlDesc kFibers[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(FibersRecord),
    Slider(1023, 1049, "Range:", VE_FIELD(FibersRecord, range), Fixed(4), Canvas(Dim::Big, 2, 0)),
    Slider(1024, 1050, "Bend:", VE_FIELD(FibersRecord, bend), Fixed(1), Canvas(Dim::Big, 4, 0)),
    STEP(FibersRecord, 1032, 1075),
    Slider(1028, 1051, "Spot:", VE_FIELD(FibersRecord, spot), 1, 64),
    THICKNESS(FibersRecord, 1025, 1052),
    HARDNESS(FibersRecord, 1031, 1073),
    VE_RGB_SLIDERS(FibersRecord, color, 1019, 1020, 1021, 1053, 1054, 1055),
    VE_GENERATOR_COMMON(FibersRecord, composite),
};

constexpr ControlDesc kTrees[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(TreesRecord),
    AMOUNT(TreesRecord),
    Slider(1034, 1077, "Pomp:", VE_FIELD(TreesRecord, pomp), 1, 100),
    Slider(1024, 1050, "Size:", VE_FIELD(TreesRecord, size), Fixed(0), kBigLess1),
    Slider(1028, 1051, "Branches:", VE_FIELD(TreesRecord, branches), 1, 10),
    Slider(1025, 1052, "Angle:", VE_FIELD(TreesRecord, angle), 0, 359),
    STEP(TreesRecord, 1033, 1076),
    THICKNESS(TreesRecord, 1019, 1053),
    HARDNESS(TreesRecord, 1032, 1073),
    VE_RGB_SLIDERS(TreesRecord, color, 1020, 1021, 1022, 1054, 1055, 1059),
    FIXED_COLORS(TreesRecord),
    VE_GENERATOR_COMMON(TreesRecord, composite),
};

constexpr ControlDesc kSprites[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(SpritesRecord),
    AMOUNT(SpritesRecord),
    Slider(1024, 1050, "Size:", VE_FIELD(SpritesRecord, spriteSize), Fixed(1), kBigLess1),
    Slider(1028, 1051, "Transparency:", VE_FIELD(SpritesRecord, transparency), 0, 255),
    Slider(1025, 1052, "X Offset:", VE_FIELD(SpritesRecord, xOffset), kOffsetLoX, kOffsetHiX),
    Slider(1019, 1053, "Y Offset:", VE_FIELD(SpritesRecord, yOffset), kOffsetLoY, kOffsetHiY),
    Blend(VE_FIELD(SpritesRecord, blendCode)),
    Buffers(1124, nullptr, nullptr, VE_FIELD(SpritesRecord, bufferIndex)),
    Check(1074, "Fixed Size", VE_FIELD(SpritesRecord, fixedSize)),
};

constexpr ControlDesc kMoveToBuffer[] = {
    Group(1001, "Controls:"),
    Buffers(1124, "Move Image to:", nullptr, VE_FIELD(BufferIndexRecord, bufferIndex)),
};

constexpr ControlDesc kExchangeBuffer[] = {
    Group(1001, "Controls:"),
    Buffers(1124, "Exchange Image with:", nullptr, VE_FIELD(BufferIndexRecord, bufferIndex)),
};

// Connect Buffer and Add to Buffer share their first controls.
#define COMPOSITE_CONTROLS(R)                                                                        \
    Group(1002, "Controls:"), Blend(VE_FIELD(R, composite.blendCode)),                               \
        Slider(1026, 1048, "Transparency:", VE_FIELD(R, composite.transparency), 0, 255),            \
        Slider(1027, 1049, "XY-Offset:", VE_FIELD(R, composite.xOffset), kOffsetLoX, kOffsetHiX),    \
        Slider(1029, 1050, nullptr, VE_FIELD(R, composite.yOffset), kOffsetLoY, kOffsetHiY)

constexpr ControlDesc kConnectBuffer[] = {
    COMPOSITE_CONTROLS(ConnectBufferRecord),
    Buffers(1125, "Connect:", "with Image", VE_FIELD(ConnectBufferRecord, bufferIndex)),
    Mask(1126, "Use:", "as alpha mask", VE_FIELD(ConnectBufferRecord, maskBuffer)),
};
// The older 32-byte layout (the plug-in's build): no mask word, no mask combo.
constexpr ControlDesc kConnectBufferWithoutMask[] = {
    COMPOSITE_CONTROLS(BufferCompositeRecord),
    Buffers(1125, "Connect:", "with Image", VE_FIELD(BufferCompositeRecord, bufferIndex)),
};
constexpr PanelTable kConnectBufferWithoutMaskTable{kConnectBufferId, kConnectBufferWithoutMask, {}};

constexpr ControlDesc kAddToBuffer[] = {
    COMPOSITE_CONTROLS(BufferCompositeRecord),
    Buffers(1125, "Add Image to:", nullptr, VE_FIELD(BufferCompositeRecord, bufferIndex)),
};

constexpr ControlDesc kNoControls[] = {Text(1014, "No Controls.")};

// The colour adjustments: one box "Controls:" with sliders at these ids.
#define ADJUST3(R, l0, f0, l1, f1, l2, f2, lo, hi)                                                  \
    Group(1001, "Controls:"), Slider(1006, 1048, l0, VE_FIELD(R, f0), lo, hi),                      \
        Slider(1023, 1049, l1, VE_FIELD(R, f1), lo, hi), Slider(1024, 1050, l2, VE_FIELD(R, f2), lo, hi)

constexpr ControlDesc kGamma[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Percents:", VE_FIELD(GammaRecord, gammaPercent), 1, 1000),
};
constexpr ControlDesc kBrightness[] = {
    ADJUST3(BrightnessRecord, "Red in Percents:", redPercent, "Green in Percents:", greenPercent,
            "Blue in Percents:", bluePercent, 0, 1000),
};
constexpr ControlDesc kThreshold[] = {
    ADJUST3(ThresholdRecord, "Minimum:", minimum, "Maximum:", maximum, "Smooth:", smooth, 0, 255),
};
constexpr ControlDesc kContrast[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Percents:", VE_FIELD(ContrastRecord, contrastPercent), 0, 500),
};
constexpr ControlDesc kColorize[] = {
    ADJUST3(ColorizeRecord, "Red:", color.red, "Green:", color.green, "Blue:", color.blue, 0, 512),
};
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

// The colour-field generators: Noise, Blobs, Plasma, Sine Plasma, Fractal
// Plasma, Gradient Map, Perlin Noise, Pattern.
constexpr const char* kQualityNames[] = {"Normal", "Good", "Best"};
constexpr const char* kFormNames[] = {"Square", "Radial", "Horizontal", "Vertical"};
constexpr const char* kPatternNames[] = {"Checkerboard",     "Bricks",         "Grid",
                                         "Horizontal Lines", "Vertical Lines", "Filled Circles"};

constexpr ControlDesc kNoise[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(NoiseRecord),
    Slider(1023, 1049, "Width:", VE_FIELD(NoiseRecord, width), Fixed(1), Canvas(Dim::Width, 1, 0)),
    Slider(1024, 1050, "Height:", VE_FIELD(NoiseRecord, height), Fixed(1), Canvas(Dim::Height, 1, 0)),
    Slider(1028, 1051, "Smoothness:", VE_FIELD(NoiseRecord, smoothness), 0, 255),
    VE_RGB_SLIDERS(NoiseRecord, color, 1025, 1019, 1020, 1052, 1053, 1054),
    FIXED_COLORS(NoiseRecord),
    VE_GENERATOR_COMMON(NoiseRecord, composite),
};

constexpr ControlDesc kBlobs[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(BlobsRecord),
    AMOUNT(BlobsRecord),
    Slider(1024, 1050, "Maximum Radius:", VE_FIELD(BlobsRecord, maximumRadius), Fixed(1), kBigLess1),
    Slider(1028, 1051, "Additional Value:", VE_FIELD(BlobsRecord, additionalValue), Fixed(1), kBigLess1),
    VE_RGB_SLIDERS(BlobsRecord, color, 1025, 1019, 1020, 1052, 1053, 1054),
    FIXED_COLORS(BlobsRecord),
    VE_GENERATOR_COMMON(BlobsRecord, composite),
};

// Plasma's colours scale the cloud: 256 keeps it, 512 doubles it.
constexpr ControlDesc kPlasma[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(PlasmaRecord),
    Slider(1023, 1049, "Roughness:", VE_FIELD(PlasmaRecord, roughness), 1, 512),
    Slider(1024, 1050, "Red:", VE_FIELD(PlasmaRecord, color.red), 0, 512),
    Slider(1028, 1051, "Green:", VE_FIELD(PlasmaRecord, color.green), 0, 512),
    Slider(1025, 1052, "Blue:", VE_FIELD(PlasmaRecord, color.blue), 0, 512),
    FIXED_COLORS(PlasmaRecord),
    VE_GENERATOR_COMMON(PlasmaRecord, composite),
};

constexpr ControlDesc kSinePlasma[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Period of X Sine:", VE_FIELD(SinePlasmaRecord, periodOfXSine), 1, 32),
    Slider(1023, 1049, "Period of Y Sine:", VE_FIELD(SinePlasmaRecord, periodOfYSine), 1, 32),
    Slider(1024, 1050, "X Coefficient:", VE_FIELD(SinePlasmaRecord, xCoefficient), 0, 255),
    Slider(1028, 1051, "Y Coefficient:", VE_FIELD(SinePlasmaRecord, yCoefficient), 0, 255),
    VE_RGB_SLIDERS(SinePlasmaRecord, color, 1025, 1019, 1020, 1052, 1053, 1054),
    VE_GENERATOR_COMMON(SinePlasmaRecord, composite),
};

// The quality combos show "Good" until a record is loaded.
constexpr ControlDesc kFractalPlasma[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(FractalPlasmaRecord),
    VE_RGB_SLIDERS(FractalPlasmaRecord, color, 1023, 1024, 1028, 1049, 1050, 1051),
    Choice(1031, "Quality:", VE_FIELD(FractalPlasmaRecord, quality), kQualityNames, kQualityGood),
    FIXED_COLORS(FractalPlasmaRecord),
    VE_GENERATOR_COMMON(FractalPlasmaRecord, composite),
};

// The factor's range here is the Square form's; the panel ranges it by the
// loaded form (CGradientMapDlg).
constexpr ControlDesc kGradientMap[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Factor:", VE_FIELD(GradientMapRecord, factor), Fixed(1), Canvas(Dim::Small, 1, -1)),
    VE_RGB_SLIDERS(GradientMapRecord, color, 1023, 1024, 1028, 1049, 1050, 1051),
    Choice(1105, "Form:", VE_FIELD(GradientMapRecord, form), kFormNames),
    VE_GENERATOR_COMMON(GradientMapRecord, composite),
};

// Cells of ceil(side / 64) (at least 1) .. side / 2 pixels.
constexpr Limit kCellMinX{Dim::Width, 1, 64, 0, true};
constexpr Limit kCellMinY{Dim::Height, 1, 64, 0, true};
constexpr ControlDesc kPerlinNoise[] = {
    Group(1001, "Controls:"),
    VE_VARIANT_SLIDER(PerlinNoiseRecord),
    Slider(1023, 1049, "Width:", VE_FIELD(PerlinNoiseRecord, width), kCellMinX, Canvas(Dim::Width, 2, 0)),
    Slider(1024, 1050, "Height:", VE_FIELD(PerlinNoiseRecord, height), kCellMinY, Canvas(Dim::Height, 2, 0)),
    VE_RGB_SLIDERS(PerlinNoiseRecord, color, 1028, 1025, 1019, 1051, 1052, 1053),
    Choice(1031, "Quality:", VE_FIELD(PerlinNoiseRecord, quality), kQualityNames, kQualityGood),
    FIXED_COLORS(PerlinNoiseRecord),
    VE_GENERATOR_COMMON(PerlinNoiseRecord, composite),
};

constexpr ControlDesc kPattern[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Horizontal Amount:", VE_FIELD(PatternRecord, horizontalAmount), Fixed(1),
           Canvas(Dim::Width, 4, 0)),
    Slider(1023, 1049, "Vertical Amount:", VE_FIELD(PatternRecord, verticalAmount), Fixed(1),
           Canvas(Dim::Height, 4, 0)),
    STEP(PatternRecord, 1020, 1054),
    THICKNESS(PatternRecord, 1024, 1050),
    Beside(HARDNESS(PatternRecord, 1028, 1051)),
    Choice(1031, "Pattern:", VE_FIELD(PatternRecord, pattern), kPatternNames),
    Check(1074, "Invert", VE_FIELD(PatternRecord, invert)),
    VE_GENERATOR_COMMON(PatternRecord, composite),
};

constexpr AddRule kNoiseAdd[] = {NewVariant(VE_FIELD(NoiseRecord, variant))};
constexpr AddRule kBlobsAdd[] = {NewVariant(VE_FIELD(BlobsRecord, variant)),
                                 Scaled(VE_FIELD(BlobsRecord, maximumRadius), Dim::Big, 2)};
constexpr AddRule kPlasmaAdd[] = {NewVariant(VE_FIELD(PlasmaRecord, variant))};
constexpr AddRule kFractalPlasmaAdd[] = {NewVariant(VE_FIELD(FractalPlasmaRecord, variant))};
constexpr AddRule kGradientMapAdd[] = {Scaled(VE_FIELD(GradientMapRecord, factor), Dim::Small, 2)};
constexpr AddRule kPerlinNoiseAdd[] = {NewVariant(VE_FIELD(PerlinNoiseRecord, variant)),
                                       Scaled(VE_FIELD(PerlinNoiseRecord, width), Dim::Width, 4),
                                       Scaled(VE_FIELD(PerlinNoiseRecord, height), Dim::Height, 4)};

// The Image File panel's own controls (file button, Resize, preview) are
// built by its class; the table holds the composite box below the preview.
constexpr ControlDesc kImageFile[] = {VE_GENERATOR_COMMON(ImageFileRecord, composite)};

constexpr AddRule kLinesAdd[] = {NewVariant(VE_FIELD(LinesRecord, variant)),
                                 Scaled(VE_FIELD(LinesRecord, length), Dim::Big, 8)};
constexpr AddRule kPointsAdd[] = {NewVariant(VE_FIELD(PointsRecord, variant))};
constexpr AddRule kCirclesAdd[] = {NewVariant(VE_FIELD(CirclesRecord, variant)),
                                   Scaled(VE_FIELD(CirclesRecord, maxRadius), Dim::Big, 8)};
constexpr AddRule kRectanglesAdd[] = {NewVariant(VE_FIELD(RectanglesRecord, variant)),
                                      Scaled(VE_FIELD(RectanglesRecord, width), Dim::Width, 8),
                                      Scaled(VE_FIELD(RectanglesRecord, height), Dim::Height, 8)};
constexpr AddRule kSplinesAdd[] = {NewVariant(VE_FIELD(SplinesRecord, variant)),
                                   Scaled(VE_FIELD(SplinesRecord, maxLength), Dim::Big, 2)};
constexpr AddRule kWormsAdd[] = {NewVariant(VE_FIELD(WormsRecord, variant)),
                                 Scaled(VE_FIELD(WormsRecord, maxLength), Dim::Big, 2)};
constexpr AddRule kFibersAdd[] = {NewVariant(VE_FIELD(FibersRecord, variant)),
                                  Scaled(VE_FIELD(FibersRecord, range), Dim::Big, 8),
                                  Scaled(VE_FIELD(FibersRecord, bend), Dim::Big, 16)};
constexpr AddRule kTreesAdd[] = {NewVariant(VE_FIELD(TreesRecord, variant)),
                                 Scaled(VE_FIELD(TreesRecord, size), Dim::Big, 8)};
constexpr AddRule kSpritesAdd[] = {NewVariant(VE_FIELD(SpritesRecord, variant)),
                                   Scaled(VE_FIELD(SpritesRecord, spriteSize), Dim::Big, 4)};

constexpr PanelTable kPanelTables[] = {
    {kLinesId, kLines, kLinesAdd},
    {kPointsId, kPoints, kPointsAdd},
    {kCirclesId, kCircles, kCirclesAdd},
    {kRectanglesId, kRectangles, kRectanglesAdd},
    {kSplinesId, kSplines, kSplinesAdd},
    {kWormsId, kWorms, kWormsAdd},
    {kFibersId, kFibers, kFibersAdd},
    {kTreesId, kTrees, kTreesAdd},
    {kSpritesId, kSprites, kSpritesAdd},
    {kImageFileId, kImageFile, {}},
    {kMoveToBufferId, kMoveToBuffer, {}},
    {kExchangeBufferId, kExchangeBuffer, {}},
    {kConnectBufferId, kConnectBuffer, {}},
    {kAddToBufferId, kAddToBuffer, {}},
    {kClearImageId, kNoControls, {}},
    {kGammaCorrectionId, kGamma, {}},
    {kBrightnessId, kBrightness, {}},
    {kThresholdId, kThreshold, {}},
    {kInversionId, kNoControls, {}},
    {kContrastId, kContrast, {}},
    {kColorizeId, kColorize, {}},
    {kShifterId, kShifter, {}},
    {kHSVId, kHsv, {}},
    {kNoiseId, kNoise, kNoiseAdd},
    {kBlobsId, kBlobs, kBlobsAdd},
    {kPlasmaId, kPlasma, kPlasmaAdd},
    {kSinePlasmaId, kSinePlasma, {}},
    {kFractalPlasmaId, kFractalPlasma, kFractalPlasmaAdd},
    {kGradientMapId, kGradientMap, kGradientMapAdd},
    {kPerlinNoiseId, kPerlinNoise, kPerlinNoiseAdd},
    {kPatternId, kPattern, {}},
};

}  // namespace

int PanelPosition(const PanelTable& table) { return FindCataloguePosition(table.effectId); }

int32_t PanelRecordBytes(const PanelTable& table) {
    const KindDesc* kind = FindKind(table.effectId);
    return kind ? kind->sizeBytes : 0;
}

std::string PanelClassName(int position) {
    std::string name = "C";
    bool wordStart = true;
    for (const char* c = g_effectNames[position]; *c; ++c) {
        if (*c == ' ') {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        wordStart = false;
    }
    return name + "Dlg";
}

const PanelTable* FindPanelTable(int position) {
    for (const PanelTable& s : kPanelTables) {
        if (PanelPosition(s) != position) continue;
        if (s.effectId == kConnectBufferId && !CurrentKindSet().connectBufferMask)
            return &kConnectBufferWithoutMaskTable;
        return &s;
    }
    return nullptr;
}
