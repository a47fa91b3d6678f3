// Compositing: the opacity rule, the offset rule and the eighteen blend modes
// shared by CompositeLayer (layer or buffer onto the image, image onto a
// buffer) and BlitScaledLayer (scaled stamps), with the lookup tables built
// once at start-up and the RGB/HSV pair of the Value and Color modes.
#pragma once

#include <cstdint>

#include "record.h"

enum BlendCode : int32_t {
    kBlendAdd = 0, kBlendMiddle = 1, kBlendScreen = 2, kBlendOverlay = 3, kBlendSubtract = 4,
    kBlendDifference = 5, kBlendMultiply = 6, kBlendLighten = 7, kBlendDarken = 8,
    kBlendShade = 9, kBlendValue = 10, kBlendColor = 11, kBlendNormal = 12, kBlendAnd = 13,
    kBlendXor = 14, kBlendOr = 15, kBlendOverColor = 16, kBlendSkipColor = 17,
};

// Composite inputs, set from a record just before a composite.
extern int32_t g_opacity;
extern int32_t g_offsetX;
extern int32_t g_offsetY;
extern int32_t g_blendCode;
extern uint8_t g_seamless;          // 1 wraps, 0 clips
extern uint8_t* g_selectedBuffer;   // destination of CompositeLayer(nullptr)
extern int32_t g_opacityTable[256];

// Tables of InitBlendTables.
extern uint8_t g_weightRed[256];
extern uint8_t g_weightGreen[256];
extern uint8_t g_weightBlue[256];
extern uint8_t g_falloffTable[256][256];
extern uint8_t g_shadeTable[256][256];   // [source][destination]
extern uint8_t g_lerpTable[256][512];    // [k][c + 255], c = -255 .. 255
extern uint8_t g_productTable[524][256];
// The c = 0 entry of row 0 of g_lerpTable; rows are 512 entries apart.
extern const uint8_t* const g_lerpZero;

// RGB/HSV conversion state; c0 plays the red role of the formulas.
extern int32_t g_hsvComponents[3];
extern float g_hsvHue;
extern float g_hsvSaturation;
extern float g_hsvValue;

// Sets g_opacity, g_offsetX, g_offsetY and g_blendCode from a record's
// composite words.
inline void LoadComposite(const CompositeWords& c) {
    g_opacity = c.transparency;
    g_offsetX = c.xOffset;
    g_offsetY = c.yOffset;
    g_blendCode = c.blendCode;
}

void InitBlendTables();
void ClearLayer();
void CompositeLayer(const uint8_t* source);
void BlitScaledLayer(int x, int y, int srcW, int srcH, int dstW, int dstH, const uint8_t* src,
                     uint8_t* dst);
void RgbToHsv();
void HsvToRgb();

// The opacity actually used by a composite: g_opacity limited to 0..255 for
// the run (a hand-made record may carry any transparency word).
inline int32_t EffectiveOpacity() { return g_opacity < 0 ? 0 : (g_opacity > 255 ? 255 : g_opacity); }
// Blends one source pixel onto one destination pixel by g_blendCode, with the
// current g_opacityTable (exposed for tests and the freehand editor).
void BlendPixel(const uint8_t* src, uint8_t* dst);
void BuildOpacityTable();
