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
