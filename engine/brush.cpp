#include "brush.h"

uint8_t* g_drawTarget = nullptr;
uint8_t g_drawColor[3] = {0, 0, 0};
int32_t g_brushThickness = 1;
float g_brushHardness = 0.5f;
int32_t g_lineStep = 1;
int32_t g_lineStepCount = 0;
uint8_t g_brushCoverage[4096];
uint8_t g_brushMask[128 * 128];
int32_t g_bezierCount = 0;
int32_t g_bezierControl[256][2];
float g_bezierX[256];
float g_bezierY[256];
