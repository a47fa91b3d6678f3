#include "catalogue.h"

#include <cstring>

const EffectCatalogueEntry g_effectCatalogue[kCatalogueSize] = {
    {142, 0, kCategoryNone},          // Blank
    {140, 1, kCategoryGenerate},      // Lines
    {215, 43, kCategoryGenerate},     // Points
    {149, 2, kCategoryGenerate},      // Circles
    {152, 3, kCategoryGenerate},      // Rectangles
    {164, 4, kCategoryGenerate},      // Splines
    {205, 37, kCategoryGenerate},     // Worms
    {308, 59, kCategoryGenerate},     // Fibers
    {307, 58, kCategoryGenerate},     // Trees
    {181, 21, kCategoryGenerate},     // Noise
    {190, 20, kCategoryGenerate},     // Blobs
    {141, 5, kCategoryGenerate},      // Plasma
    {318, 60, kCategoryGenerate},     // Sprites
    {192, 24, kCategoryGenerate},     // Sine Plasma
    {299, 55, kCategoryGenerate},     // Fractal Plasma
    {250, 47, kCategoryGenerate},     // Freehand Layer
    {283, 48, kCategoryGenerate},     // Gradient Map
    {178, 11, kCategoryGenerate},     // Perlin Noise
    {206, 40, kCategoryGenerate},     // Image File
    {214, 42, kCategoryGenerate},     // Pattern
    {165, 6, kCategoryDeform},        // Twirl
    {166, 13, kCategoryDeform},       // Sine Distortion
    {179, 14, kCategoryDeform},       // Distortion by Buffer
    {284, 49, kCategoryDeform},       // Kaleidoscope
    {303, 56, kCategoryDeform},       // Scratch
    {182, 16, kCategoryDeform},       // Waves
    {183, 17, kCategoryDeform},       // Divider
    {185, 18, kCategoryDeform},       // Carpet
    {186, 38, kCategoryDeform},       // Offset
    {217, 45, kCategoryDeform},       // Pinch
    {187, 39, kCategoryDeform},       // Glass
    {188, 22, kCategoryDeform},       // Voxel
    {184, 41, kCategoryDeform},       // Flip
    {285, 50, kCategorySpecialFx},    // Zoom
    {287, 51, kCategorySpecialFx},    // Rotate
    {295, 52, kCategorySpecialFx},    // Seamless
    {296, 53, kCategorySpecialFx},    // Border
    {298, 54, kCategorySpecialFx},    // Tilt
    {167, 7, kCategoryFilters},       // Blur
    {189, 19, kCategoryFilters},      // Edge
    {195, 27, kCategoryFilters},      // Bump
    {191, 23, kCategoryFilters},      // Emboss
    {203, 35, kCategoryFilters},      // Unsharp Mask
    {304, 57, kCategoryFilters},      // Gaussian Blur
    {231, 46, kCategoryFilters},      // Motion Blur
    {193, 25, kCategoryFilters},      // Maximum
    {194, 26, kCategoryFilters},      // Minimum
    {204, 36, kCategoryFilters},      // Median
    {170, 12, kCategoryBuffer},       // Move to Buffer
    {201, 34, kCategoryBuffer},       // Exchange Buffer
    {180, 15, kCategoryBuffer},       // Connect Buffer
    {202, 33, kCategoryBuffer},       // Add to Buffer
    {171, 8, kCategoryBuffer},        // Clear Image
    {168, 9, kCategoryAdjustColors},  // Gamma Correction
    {169, 10, kCategoryAdjustColors}, // Brightness
    {196, 30, kCategoryAdjustColors}, // Threshold
    {198, 29, kCategoryAdjustColors}, // Inversion
    {199, 31, kCategoryAdjustColors}, // Contrast
    {197, 28, kCategoryAdjustColors}, // Colorize
    {216, 44, kCategoryAdjustColors}, // Shifter
    {200, 32, kCategoryAdjustColors}, // HSV
};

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

const int32_t g_categoryCounts[kCategoryNodeCount] = {19, 13, 5, 10, 5, 8};
const int32_t g_categoryIcons[kCategoryNodeCount] = {0, 1, 5, 2, 3, 4};

const char* const g_blendNames[kBlendModeCount] = {
    "Add", "Middle", "Normal", "Screen", "Overlay", "Subtract", "Difference", "Over Color",
    "Skip Color", "Multiply", "Lighten", "Darken", "Shade", "Value", "Color", "And", "Xor", "Or",
};

const uint8_t g_blendCodes[kBlendModeCount] = {0, 1, 12, 2, 3, 4, 5, 16, 17, 6, 7, 8, 9, 10, 11, 13, 14, 15};

int FindCataloguePosition(int32_t effectId) {
    for (int p = 0; p < kCatalogueSize; ++p)
        if (g_effectCatalogue[p].effectId == effectId) return p;
    return -1;
}

int FindCataloguePositionByName(const char* name) {
    if (!name) return -1;
    for (int p = 0; p < kCatalogueSize; ++p)
        if (std::strcmp(g_effectNames[p], name) == 0) return p;
    return -1;
}

int FindBlendPosition(int32_t blendCode) {
    for (int i = 0; i < kBlendModeCount; ++i)
        if (g_blendCodes[i] == blendCode) return i;
    return -1;
}

const char* EffectNameForId(int32_t effectId) {
    int p = FindCataloguePosition(effectId);
    return p < 0 ? nullptr : g_effectNames[p];
}
