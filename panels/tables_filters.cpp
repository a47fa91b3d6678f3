// The panels of the filters: Blur, Edge, Bump, Emboss, Unsharp Mask,
// Gaussian Blur, Motion Blur, Maximum, Minimum and Median.
#include "catalogue.h"
#include "fx_filters.h"
#include "paneltables.h"

namespace {

// Both sliders reach 0, so a Blur entry can ask for no passes of either kind.
constexpr ControlDesc kBlur[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Soft Blur:", VE_FIELD(BlurRecord, softBlur), 0, kMostBlurPasses),
    Slider(1023, 1049, "Hard Blur:", VE_FIELD(BlurRecord, hardBlur), 0, kMostBlurPasses),
};
// Edge's offsets take both ends from the canvas width and height, so their ranges change with the
// canvas.
constexpr ControlDesc kEdge[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Amount:", VE_FIELD(EdgeRecord, amount), 1, 255),
    Slider(1023, 1049, "X Offset:", VE_FIELD(EdgeRecord, xOffset), Fixed(0), Canvas(Dim::Width, 1, -1)),
    Slider(1024, 1050, "Y Offset:", VE_FIELD(EdgeRecord, yOffset), Fixed(0), Canvas(Dim::Height, 1, -1)),
};
constexpr ControlDesc kBump[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Brightness:", VE_FIELD(BumpRecord, brightness), 1, 255),
    Slider(1023, 1049, "Contrast:", VE_FIELD(BumpRecord, contrast), 1, 64),
    Slider(1024, 1050, "Depth:", VE_FIELD(BumpRecord, depth), -32, 32),
};
// Emboss's "Use" check is 1057, not Voxel's 1055, so kEmbossMap must name 1057 together with the
// buffer list 1124.
constexpr ControlDesc kEmboss[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Contrast:", VE_FIELD(EmbossRecord, contrast), 1, 255),
    Slider(1023, 1049, "Angle:", VE_FIELD(EmbossRecord, angle), 0, 359),
    Slider(1024, 1050, "Elevation:", VE_FIELD(EmbossRecord, elevation), 0, 180),
    Slider(1028, 1051, "Distance:", VE_FIELD(EmbossRecord, distance), 0, kMostEmbossDistance),
    Check(1057, "Use", VE_FIELD(EmbossRecord, useMap)),
    Buffers(1124, nullptr, "as Map", VE_FIELD(EmbossRecord, bufferIndex)),
};
constexpr ControlDesc kUnsharpMask[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Amount:", VE_FIELD(UnsharpMaskRecord, amount), 0, 1000),
    Slider(1023, 1049, "Radius:", VE_FIELD(UnsharpMaskRecord, radius), 1, kMostUnsharpPasses),
    Slider(1024, 1050, "Threshold:", VE_FIELD(UnsharpMaskRecord, threshold), 0, 255),
};
// Roughness sits at slider 1023 and Poor Quality at check 1074, the ids kRoughnessUnlessPoor
// names, and its true greys the slider while the box is ticked.
constexpr ControlDesc kGaussianBlur[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Radius:", VE_FIELD(GaussianBlurRecord, radius), 1, kMostGaussianRadius),
    WithLabelId(Slider(1023, 1049, "Roughness:", VE_FIELD(GaussianBlurRecord, roughness), 1, 100), 1004),
    Check(1074, "Poor Quality", VE_FIELD(GaussianBlurRecord, poorQuality)),
};
constexpr ControlDesc kMotionBlur[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Length:", VE_FIELD(MotionBlurRecord, length), Fixed(1), Canvas(Dim::Small, 2, 0)),
    Slider(1023, 1049, "Angle:", VE_FIELD(MotionBlurRecord, angle), 0, 359),
};
// kRank serves both Maximum and Minimum, so a change here alters both panels.
constexpr ControlDesc kRank[] = {
    Group(1001, "Controls:"),
    Slider(1006, 1048, "Amount:", VE_FIELD(RankRecord, amount), 1, kMostRankPasses),
};

// Gaussian Blur's roughness only while "Poor Quality" is clear; Emboss's map
// buffer only while "Use" is ticked.
constexpr EnableRule kRoughnessUnlessPoor[] = {{1074, 1023, true}};
constexpr EnableRule kEmbossMap[] = {{1057, 1124}};

// No filter has add rules; Median shows kNoControls, and only Emboss and Gaussian Blur carry
// enable rules.
constexpr PanelTable kTables[] = {
    {kBlurId, kBlur, {}},
    {kEdgeId, kEdge, {}},
    {kBumpId, kBump, {}},
    {kEmbossId, kEmboss, {}, nullptr, 0, kEmbossMap},
    {kUnsharpMaskId, kUnsharpMask, {}},
    {kGaussianBlurId, kGaussianBlur, {}, nullptr, 0, kRoughnessUnlessPoor},
    {kMotionBlurId, kMotionBlur, {}},
    {kMaximumId, kRank, {}},
    {kMinimumId, kRank, {}},
    {kMedianId, kNoControls, {}},
};

}  // namespace

// The span views kTables, which has static storage, so it stays valid for the whole run.
std::span<const PanelTable> FilterPanels() { return kTables; }
