// The panels of the deformations: no blend combo, transparency or offset.
#include "catalogue.h"
#include "fx_deform.h"
#include "paneltables.h"

namespace {

// Twirl and Pinch: the strength, the cells, the variant and the lock that
// greys the variant out.
#define VE_CELL_CONTROLS(R, strength, label, lock, lockLabel)                                        \
    Group(1001, "Controls:"), Slider(1006, 1048, label, VE_FIELD(R, strength), -360, 360),            \
        Slider(1023, 1049, "X Amount:", VE_FIELD(R, xAmount), Fixed(1), Canvas(Dim::Width, 16, 0)),  \
        Slider(1024, 1050, "Y Amount:", VE_FIELD(R, yAmount), Fixed(1), Canvas(Dim::Height, 16, 0)), \
        Slider(1028, 1051, "Variant:", VE_FIELD(R, variant), 0, 32767), Check(1074, lockLabel, VE_FIELD(R, lock))

// Twirl's strength writes angle and its lock writes lockAngle; the macro puts the variant on
// slider 1028 and the lock on check 1074, the two ids kVariantUnlessLocked names, so moving either
// id in the macro breaks the greying.
constexpr ControlDesc kTwirl[] = {VE_CELL_CONTROLS(TwirlRecord, angle, "Angle:", lockAngle, "Lock Angle")};
// Pinch reuses the same layout with height as its strength, so it shares the one enable rule with
// Twirl, and its strength also runs from -360 to 360.
constexpr ControlDesc kPinch[] = {VE_CELL_CONTROLS(PinchRecord, height, "Height:", lockHeight, "Lock Height")};

// The last two slider arguments are the ends of the range: the amplitudes and phases take their
// upper ends from the canvas width and height, while the cell counts run from 1 to 32 whatever the
// canvas size.
constexpr ControlDesc kSineDistortion[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "X Amplitude:", VE_FIELD(SineDistortionRecord, xAmplitude), Fixed(1), Canvas(Dim::Width, 1, 0)),
    Slider(1023, 1049, "Y Amplitude:", VE_FIELD(SineDistortionRecord, yAmplitude), Fixed(1), Canvas(Dim::Height, 1, 0)),
    Slider(1024, 1050, "Width:", VE_FIELD(SineDistortionRecord, width), 1, 32),
    Slider(1028, 1051, "Height:", VE_FIELD(SineDistortionRecord, height), 1, 32),
    Slider(1025, 1052, "X Phase:", VE_FIELD(SineDistortionRecord, xPhase), Fixed(0), Canvas(Dim::Width, 1, -1)),
    Slider(1019, 1053, "Y Phase:", VE_FIELD(SineDistortionRecord, yPhase), Fixed(0), Canvas(Dim::Height, 1, -1)),
    Check(1074, "Wrap around", VE_FIELD(SineDistortionRecord, wrapAround)),
};

// The map comes from the buffer list at 1126, and a new entry sets each amplitude to a sixteenth
// of its side (kDistortionByBufferAdd), e.g. 40 on a 640-pixel-wide canvas.
constexpr ControlDesc kDistortionByBuffer[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "X Amplitude:", VE_FIELD(DistortionByBufferRecord, xAmplitude), Fixed(1), Canvas(Dim::Width, 2, 0)),
    Slider(1023, 1049, "Y Amplitude:", VE_FIELD(DistortionByBufferRecord, yAmplitude), Fixed(1), Canvas(Dim::Height, 2, 0)),
    Slider(1024, 1050, "X Turbulence:", VE_FIELD(DistortionByBufferRecord, xTurbulence), 1, 127),
    Slider(1028, 1051, "Y Turbulence:", VE_FIELD(DistortionByBufferRecord, yTurbulence), 1, 127),
    Check(1074, "Wrap Around", VE_FIELD(DistortionByBufferRecord, wrapAround)),
    Buffers(1126, "Distortion By:", nullptr, VE_FIELD(DistortionByBufferRecord, bufferIndex)),
};

// The order matters: the stored faces value picks the entry, so 0 shows "8 Faces" and 1 shows "12
// Faces".
constexpr const char* kFaceNames[] = {"8 Faces", "12 Faces"};
// Kaleidoscope has no add rules; its row in kTables passes {} for them.
constexpr ControlDesc kKaleidoscope[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "X Offset:", VE_FIELD(KaleidoscopeRecord, xOffset), Fixed(0), Canvas(Dim::Width, 1, -1)),
    Slider(1023, 1049, "Y Offset:", VE_FIELD(KaleidoscopeRecord, yOffset), Fixed(0), Canvas(Dim::Height, 1, -1)),
    Slider(1024, 1050, "Zoom Factor:", VE_FIELD(KaleidoscopeRecord, zoomFactor), Fixed(1), Canvas(Dim::Small, 16, 0)),
    Choice(1106, nullptr, VE_FIELD(KaleidoscopeRecord, faces), kFaceNames),
};

// Scratch's lock is check 1135 because 1074 is already Gradient Lines here, so Scratch takes no
// enable rule and its variant stays live whatever the lock shows.
constexpr ControlDesc kScratch[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Variant:", VE_FIELD(ScratchRecord, variant), 0, 32767),
    Slider(1023, 1049, "Fullness:", VE_FIELD(ScratchRecord, fullness), 1, kMostScratchFullness),
    Slider(1024, 1050, "Length:", VE_FIELD(ScratchRecord, length), Fixed(1), kBigLess1),
    Slider(1028, 1051, "Angle:", VE_FIELD(ScratchRecord, angle), 0, 359),
    Check(1074, "Gradient Lines", VE_FIELD(ScratchRecord, gradientLines)),
    Source(1126, "Use ", "as Map", VE_FIELD(ScratchRecord, mapSource)),
    Check(1135, "Lock Angle", VE_FIELD(ScratchRecord, lockAngle)),
};

// Waves uses fixed numeric ranges only, with no canvas-sized ends and no add rules.
constexpr ControlDesc kWaves[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Amplitude:", VE_FIELD(WavesRecord, amplitude), 1, 1024),
    Slider(1023, 1049, "Length:", VE_FIELD(WavesRecord, length), 1, 512),
    Slider(1024, 1050, "Phase:", VE_FIELD(WavesRecord, phase), 0, 359),
    Check(1074, "Wrap around", VE_FIELD(WavesRecord, wrapAround)),
};

constexpr ControlDesc kDivider[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Width:", VE_FIELD(DividerRecord, width), Fixed(0), Canvas(Dim::Width, 8, 0)),
    Slider(1023, 1049, "Height:", VE_FIELD(DividerRecord, height), Fixed(0), Canvas(Dim::Height, 8, 0)),
};

constexpr ControlDesc kCarpet[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "X Offset:", VE_FIELD(CarpetRecord, xOffset), Fixed(0), Canvas(Dim::Width, 2, -1)),
    Slider(1023, 1049, "Y Offset:", VE_FIELD(CarpetRecord, yOffset), Fixed(0), Canvas(Dim::Height, 2, -1)),
};

// Offset shares the kOffsetLo/Hi bounds with Zoom's table, where CZoomDlg replaces them once the
// zoom changes.
constexpr ControlDesc kOffset[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "X Offset:", VE_FIELD(OffsetRecord, xOffset), kOffsetLoX, kOffsetHiX),
    Slider(1023, 1049, "Y Offset:", VE_FIELD(OffsetRecord, yOffset), kOffsetLoY, kOffsetHiY),
};

// Glass's Smoothness starts at 1, so at least one pass is always asked for.
constexpr ControlDesc kGlass[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Variant:", VE_FIELD(GlassRecord, variant), 0, 32767),
    Slider(1023, 1049, "Distortion:", VE_FIELD(GlassRecord, distortion), Fixed(1), kBigLess1),
    Slider(1024, 1050, "Smoothness:", VE_FIELD(GlassRecord, smoothness), 1, kMostGlassPasses),
};

// Voxel's "Use" check is 1055 and its buffer list 1124, the pair kVoxelMap links.
constexpr ControlDesc kVoxel[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Height:", VE_FIELD(VoxelRecord, height), 4, 255),
    Check(1055, "Use", VE_FIELD(VoxelRecord, useMap)),
    Buffers(1124, nullptr, "as Map", VE_FIELD(VoxelRecord, bufferIndex)),
};

// The two checks are independent, so both flips may be ticked at once.
constexpr ControlDesc kFlip[] = {
    Group(1001, "Controls:"),
    Check(1070, "Flip Horizontal", VE_FIELD(FlipRecord, flipHorizontal)),
    Check(1071, "Flip Vertical", VE_FIELD(FlipRecord, flipVertical)),
};

// Each AddRule list applies when an entry is added: NewVariant targets the variant field, and
// Scaled(field, dim, n) sets the field to that canvas dimension divided by n, as the Seamless
// table states for its quarter.
constexpr AddRule kTwirlAdd[] = {NewVariant(VE_FIELD(TwirlRecord, variant))};
constexpr AddRule kPinchAdd[] = {NewVariant(VE_FIELD(PinchRecord, variant))};
// For example, a Big dimension of 640 gives a new Glass entry a distortion of 160.
constexpr AddRule kGlassAdd[] = {NewVariant(VE_FIELD(GlassRecord, variant)),
                                 Scaled(VE_FIELD(GlassRecord, distortion), Dim::Big, 4)};
// A Big dimension of 640 gives a new Scratch entry a length of 40.
constexpr AddRule kScratchAdd[] = {NewVariant(VE_FIELD(ScratchRecord, variant)),
                                   Scaled(VE_FIELD(ScratchRecord, length), Dim::Big, 16)};
// On a 640 by 480 canvas a new entry gets amplitudes of 80 and 60.
constexpr AddRule kSineDistortionAdd[] = {Scaled(VE_FIELD(SineDistortionRecord, xAmplitude), Dim::Width, 8),
                                          Scaled(VE_FIELD(SineDistortionRecord, yAmplitude), Dim::Height, 8)};
constexpr AddRule kDistortionByBufferAdd[] = {
    Scaled(VE_FIELD(DistortionByBufferRecord, xAmplitude), Dim::Width, 16),
    Scaled(VE_FIELD(DistortionByBufferRecord, yAmplitude), Dim::Height, 16)};

// While the lock is ticked the variant plays no part; Voxel's buffer only
// while "Use" is ticked.
constexpr EnableRule kVariantUnlessLocked[] = {{1074, 1028, true}};
// Without the third member the target is enabled while the check is ticked; the true in
// kVariantUnlessLocked inverts that.
constexpr EnableRule kVoxelMap[] = {{1055, 1124}};

// Each row gives the effect id, its controls and its add rules ({} for none); the fourth member
// builds a panel class of the effect's own when set, and the sixth holds the enable rules, so rows
// that need those must spell out the nullptr and 0 between them.
constexpr PanelTable kTables[] = {
    {kTwirlId, kTwirl, kTwirlAdd, nullptr, 0, kVariantUnlessLocked},
    {kSineDistortionId, kSineDistortion, kSineDistortionAdd},
    {kDistortionByBufferId, kDistortionByBuffer, kDistortionByBufferAdd},
    {kKaleidoscopeId, kKaleidoscope, {}},
    {kScratchId, kScratch, kScratchAdd},
    {kWavesId, kWaves, {}},
    {kDividerId, kDivider, {}},
    {kCarpetId, kCarpet, {}},
    {kOffsetId, kOffset, {}},
    {kPinchId, kPinch, kPinchAdd, nullptr, 0, kVariantUnlessLocked},
    {kGlassId, kGlass, kGlassAdd},
    {kVoxelId, kVoxel, {}, nullptr, 0, kVoxelMap},
    {kFlipId, kFlip, {}},
};

}  // namespace

// The span views kTables, which has static storage, so it stays valid for the whole run.
std::span<const PanelTable> DeformPanels() { return kTables; }
