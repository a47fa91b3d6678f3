// Effect catalogue: the fixed vocabulary of effect kinds, categories and blend
// modes. Three numberings are kept apart: the catalogue position (tree order,
// panel order, g_effectNames), the stored effect id (records, style files,
// dispatch) and the category.
#pragma once

#include <cstdint>

enum EffectCategory : int32_t {
    kCategoryNone = 0,
    kCategoryGenerate = 1,
    kCategoryDeform = 2,
    kCategoryFilters = 3,
    kCategoryBuffer = 4,
    kCategoryAdjustColors = 5,
    kCategorySpecialFx = 6,
};

// Stored effect ids: what records and style files carry and the executor
// dispatches on (never a catalogue position).
enum EffectId : int32_t {
    kBlankId = 0,
    kLinesId = 1,
    kCirclesId = 2,
    kRectanglesId = 3,
    kSplinesId = 4,
    kPlasmaId = 5,
    kTwirlId = 6,
    kBlurId = 7,
    kClearImageId = 8,
    kGammaCorrectionId = 9,
    kBrightnessId = 10,
    kPerlinNoiseId = 11,
    kMoveToBufferId = 12,
    kSineDistortionId = 13,
    kDistortionByBufferId = 14,
    kConnectBufferId = 15,
    kWavesId = 16,
    kDividerId = 17,
    kCarpetId = 18,
    kEdgeId = 19,
    kBlobsId = 20,
    kNoiseId = 21,
    kVoxelId = 22,
    kEmbossId = 23,
    kSinePlasmaId = 24,
    kMaximumId = 25,
    kMinimumId = 26,
    kBumpId = 27,
    kColorizeId = 28,
    kInversionId = 29,
    kThresholdId = 30,
    kContrastId = 31,
    kHSVId = 32,
    kAddToBufferId = 33,
    kExchangeBufferId = 34,
    kUnsharpMaskId = 35,
    kMedianId = 36,
    kWormsId = 37,
    kOffsetId = 38,
    kGlassId = 39,
    kImageFileId = 40,
    kFlipId = 41,
    kPatternId = 42,
    kPointsId = 43,
    kShifterId = 44,
    kPinchId = 45,
    kMotionBlurId = 46,
    kFreehandLayerId = 47,
    kGradientMapId = 48,
    kKaleidoscopeId = 49,
    kZoomId = 50,
    kRotateId = 51,
    kSeamlessId = 52,
    kBorderId = 53,
    kTiltId = 54,
    kFractalPlasmaId = 55,
    kScratchId = 56,
    kGaussianBlurId = 57,
    kTreesId = 58,
    kFibersId = 59,
    kSpritesId = 60,
};

struct EffectCatalogueEntry {
    int32_t dialogId;   // resource id of the parameter panel
    int32_t effectId;   // stored effect id
    int32_t category;   // EffectCategory
};

constexpr int kCatalogueSize = 61;
constexpr int kCategoryNodeCount = 6;
constexpr int kBlendModeCount = 18;
constexpr int kMaxEffectId = 60;

extern const EffectCatalogueEntry g_effectCatalogue[kCatalogueSize];
extern const char* const g_effectNames[kCatalogueSize];
extern const char* const g_categoryNames[kCategoryNodeCount];   // tree order
extern const int32_t g_categoryCounts[kCategoryNodeCount];
extern const int32_t g_categoryIcons[kCategoryNodeCount];
extern const char* const g_blendNames[kBlendModeCount];         // combo order
extern const uint8_t g_blendCodes[kBlendModeCount];

// Catalogue position of the row carrying this stored id, or -1.
int FindCataloguePosition(int32_t effectId);
// Catalogue position whose name equals the text, or -1.
int FindCataloguePositionByName(const char* name);
// Blend combo position whose code equals the stored code, or -1.
int FindBlendPosition(int32_t blendCode);
// Name of the effect kind with this stored id, or nullptr.
const char* EffectNameForId(int32_t effectId);
