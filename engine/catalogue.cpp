/*
 * Holds the effect catalogue in tree order and the lookups between its numberings. Each position
 * indexes both g_effectCatalogue and g_effectNames, so the two tables must gain, lose or reorder
 * rows together. Rows come as Blank first, then whole categories in the order of g_categoryNames,
 * with g_categoryCounts giving each category's row count; that tree order is not the
 * EffectCategory numbering. Blend modes keep a second pair of parallel tables: names in combo
 * order and the stored code of each. Every lookup scans linearly and answers -1 or nullptr when
 * nothing matches.
 */
#include "catalogue.h"

#include <cstring>

// A category's first position is 1 plus the earlier tree counts: Special FX starts at 1 + 19 + 13
// = 33, the Zoom row, whose stored id is 50.
const EffectCatalogueEntry g_effectCatalogue[kCatalogueSize] = {
    {142, kBlankId, kCategoryNone},
    {140, kLinesId, kCategoryGenerate},
    {215, kPointsId, kCategoryGenerate},
    {149, kCirclesId, kCategoryGenerate},
    {152, kRectanglesId, kCategoryGenerate},
    {164, kSplinesId, kCategoryGenerate},
    {205, kWormsId, kCategoryGenerate},
    {308, kFibersId, kCategoryGenerate},
    {307, kTreesId, kCategoryGenerate},
    {181, kNoiseId, kCategoryGenerate},
    {190, kBlobsId, kCategoryGenerate},
    {141, kPlasmaId, kCategoryGenerate},
    {318, kSpritesId, kCategoryGenerate},
    {192, kSinePlasmaId, kCategoryGenerate},
    {299, kFractalPlasmaId, kCategoryGenerate},
    {250, kFreehandLayerId, kCategoryGenerate},
    {283, kGradientMapId, kCategoryGenerate},
    {178, kPerlinNoiseId, kCategoryGenerate},
    {206, kImageFileId, kCategoryGenerate},
    {214, kPatternId, kCategoryGenerate},
    {165, kTwirlId, kCategoryDeform},
    {166, kSineDistortionId, kCategoryDeform},
    {179, kDistortionByBufferId, kCategoryDeform},
    {284, kKaleidoscopeId, kCategoryDeform},
    {303, kScratchId, kCategoryDeform},
    {182, kWavesId, kCategoryDeform},
    {183, kDividerId, kCategoryDeform},
    {185, kCarpetId, kCategoryDeform},
    {186, kOffsetId, kCategoryDeform},
    {217, kPinchId, kCategoryDeform},
    {187, kGlassId, kCategoryDeform},
    {188, kVoxelId, kCategoryDeform},
    {184, kFlipId, kCategoryDeform},
    {285, kZoomId, kCategorySpecialFx},
    {287, kRotateId, kCategorySpecialFx},
    {295, kSeamlessId, kCategorySpecialFx},
    {296, kBorderId, kCategorySpecialFx},
    {298, kTiltId, kCategorySpecialFx},
    {167, kBlurId, kCategoryFilters},
    {189, kEdgeId, kCategoryFilters},
    {195, kBumpId, kCategoryFilters},
    {191, kEmbossId, kCategoryFilters},
    {203, kUnsharpMaskId, kCategoryFilters},
    {304, kGaussianBlurId, kCategoryFilters},
    {231, kMotionBlurId, kCategoryFilters},
    {193, kMaximumId, kCategoryFilters},
    {194, kMinimumId, kCategoryFilters},
    {204, kMedianId, kCategoryFilters},
    {170, kMoveToBufferId, kCategoryBuffer},
    {201, kExchangeBufferId, kCategoryBuffer},
    {180, kConnectBufferId, kCategoryBuffer},
    {202, kAddToBufferId, kCategoryBuffer},
    {171, kClearImageId, kCategoryBuffer},
    {168, kGammaCorrectionId, kCategoryAdjustColors},
    {169, kBrightnessId, kCategoryAdjustColors},
    {196, kThresholdId, kCategoryAdjustColors},
    {198, kInversionId, kCategoryAdjustColors},
    {199, kContrastId, kCategoryAdjustColors},
    {197, kColorizeId, kCategoryAdjustColors},
    {216, kShifterId, kCategoryAdjustColors},
    {200, kHSVId, kCategoryAdjustColors},
};

// Indexed by catalogue position, not by stored id: name p describes row p of g_effectCatalogue.
const char* const g_effectNames[kCatalogueSize] = {
    "Blank", "Lines", "Points", "Circles", "Rectangles", "Splines", "Worms", "Fibers", "Trees",
    "Noise", "Blobs", "Plasma", "Sprites", "Sine Plasma", "Fractal Plasma", "Freehand Layer",
    "Gradient Map", "Perlin Noise", "Image File", "Pattern",
    "Twirl", "Sine Distortion", "Distortion by Buffer", "Kaleidoscope", "Scratch", "Waves",
    "Divider", "Carpet", "Offset", "Pinch", "Glass", "Voxel", "Flip",
    "Zoom", "Rotate", "Seamless", "Border", "Tilt",
    "Blur", "Edge", "Bump", "Emboss", "Unsharp Mask", "Gaussian Blur", "Motion Blur", "Maximum",
    "Minimum", "Median",
    "Move to Buffer", "Exchange Buffer", "Connect Buffer", "Add to Buffer", "Clear Image",
    "Gamma Correction", "Brightness", "Threshold", "Inversion", "Contrast", "Colorize", "Shifter",
    "HSV",
};

const char* const g_categoryNames[kCategoryNodeCount] = {
    "Generate", "Deform", "Special FX", "Filters", "Buffer", "Adjust Colors",
};

// Each count must match the rows of that category in g_effectCatalogue; they sum to 60, every row
// but Blank.
const int32_t g_categoryCounts[kCategoryNodeCount] = {19, 13, 5, 10, 5, 8};
const int32_t g_categoryIcons[kCategoryNodeCount] = {0, 1, 5, 2, 3, 4};

const char* const g_blendNames[kBlendModeCount] = {
    "Add", "Middle", "Normal", "Screen", "Overlay", "Subtract", "Difference", "Over Color",
    "Skip Color", "Multiply", "Lighten", "Darken", "Shade", "Value", "Color", "And", "Xor", "Or",
};

// Maps combo position to stored code; each code 0..17 appears once, so Normal at position 2 stores
// 12.
const uint8_t g_blendCodes[kBlendModeCount] = {0, 1, 12, 2, 3, 4, 5, 16, 17, 6, 7, 8, 9, 10, 11, 13, 14, 15};

int FindCataloguePosition(int32_t effectId) {
    for (int p = 0; p < kCatalogueSize; ++p)
        if (g_effectCatalogue[p].effectId == effectId) return p;
    return -1;
}

int FindCataloguePositionByName(const char* name) {
    if (!name) return -1;
    // Exact, case-sensitive match: "Zoom" gives 33, "zoom" finds nothing.
    for (int p = 0; p < kCatalogueSize; ++p)
        if (std::strcmp(g_effectNames[p], name) == 0) return p;
    return -1;
}

int FindBlendPosition(int32_t blendCode) {
    // Inverse of g_blendCodes: code 12 gives position 2; a code above 17 gives -1.
    for (int i = 0; i < kBlendModeCount; ++i)
        if (g_blendCodes[i] == blendCode) return i;
    return -1;
}

const char* EffectNameForId(int32_t effectId) {
    // Id 50 goes to position 33 and the name "Zoom"; an unknown id yields nullptr.
    int p = FindCataloguePosition(effectId);
    return p < 0 ? nullptr : g_effectNames[p];
}
