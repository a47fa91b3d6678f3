// Compositing: the opacity rule, the offset rule and the eighteen blend modes
// shared by CompositeLayer (layer or buffer onto the image, image onto a
// buffer) and BlitScaledLayer (scaled stamps), with the lookup tables built
// once at start-up and the RGB/HSV pair of the Value and Color modes.
#pragma once

#include <cstdint>
#include <type_traits>

#include "fixmath.h"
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

// The state of one RGB/HSV conversion, for loops that convert pixel after
// pixel without going through the globals (and so may run in bands). The
// arithmetic is that of RgbToHsv and HsvToRgb, which work on the globals
// through it. Hue, saturation and value are stored as single-precision
// floats; the arithmetic is in double precision.
struct HsvColor {
    int32_t c[3];
    float hue, saturation, value;

    inline void FromRgb();
    inline void ToRgb();
    void Publish() const;  // copies the state into the globals
};

// Calls f with the blend mode as a compile-time constant; codes outside
// 0..17 call nothing.
template <class F>
void WithMode(int32_t code, F&& f) {
    switch (code) {
#define VE_MODE(n) case n: f(std::integral_constant<int, n>{}); break;
        VE_MODE(0) VE_MODE(1) VE_MODE(2) VE_MODE(3) VE_MODE(4) VE_MODE(5) VE_MODE(6) VE_MODE(7)
        VE_MODE(8) VE_MODE(9) VE_MODE(10) VE_MODE(11) VE_MODE(12) VE_MODE(13) VE_MODE(14)
        VE_MODE(15) VE_MODE(16) VE_MODE(17)
#undef VE_MODE
        default: break;
    }
}

void InitBlendTables();
void ClearLayer();
// The image copied into the layer, every byte (the source of the passes that
// rewrite the image from it).
void CopyImageToLayer();
// The image moved into the layer for a pass that then writes every byte of
// every image pixel from the layer: afterwards the layer and every plane
// byte outside the image's pixels are as CopyImageToLayer leaves them, and
// the image's pixels hold what is left of the old layer (read none of it).
// The two planes are exchanged, not copied: a pointer to either plane kept
// across the call is stale, except g_drawTarget and g_selectedBuffer, which
// follow.
void MoveImageToLayer();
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

inline void HsvColor::FromRgb() {
    const int c0 = c[0], c1 = c[1], c2 = c[2];
    int mx = c0, mn = c0;
    if (c1 > mx) mx = c1;
    if (c2 > mx) mx = c2;
    if (c1 < mn) mn = c1;
    if (c2 < mn) mn = c2;
    value = static_cast<float>(mx);
    saturation = mx != 0 ? static_cast<float>(double(mx - mn) / double(mx)) : 0.0f;
    if (saturation == 0) {
        hue = -1;
        return;
    }
    const double d = mx - mn;
    double h;
    if (c0 == mx) h = (c1 - c2) / d;
    else if (c1 == mx) h = 2 + (c2 - c0) / d;
    else h = 4 + (c0 - c1) / d;
    h = h * 60;
    while (h < 0) h += 360;
    while (h >= 360) h -= 360;
    hue = static_cast<float>(h);
}

inline void HsvColor::ToRgb() {
    if (saturation > 1) saturation = 1;
    const double S = saturation, V = value;
    if (saturation == 0) {
        const int32_t v = TruncToInt32(V);
        c[0] = c[1] = c[2] = v;
    } else {
        hue = static_cast<float>(double(hue) * (1.0 / 60.0));
        const double quotient = hue;
        const int32_t i = TruncToInt32(quotient);
        const double f = static_cast<float>(quotient - i);
        const int32_t p = TruncToInt32((1 - S) * V);
        const int32_t q = TruncToInt32((1 - f * S) * V);
        const int32_t t = TruncToInt32((1 - (1 - f) * S) * V);
        const int32_t v = TruncToInt32(V);
        switch (i) {
            case 0: c[0] = v; c[1] = t; c[2] = p; break;
            case 1: c[0] = q; c[1] = v; c[2] = p; break;
            case 2: c[0] = p; c[1] = v; c[2] = t; break;
            case 3: c[0] = p; c[1] = q; c[2] = v; break;
            case 4: c[0] = t; c[1] = p; c[2] = v; break;
            case 5: c[0] = v; c[1] = p; c[2] = q; break;
            default: break;  // hue of 360 or more: components keep their values
        }
    }
    for (int k = 0; k < 3; ++k)
        if (c[k] > 255) c[k] = 255;
}
