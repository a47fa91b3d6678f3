// Brushes and drawing primitives: one soft round brush (coverage table and
// square mask), the drawing colour, wrapping and clipping stamps, stepped
// lines, plain plots and Bezier evaluation. All state is global: callers set
// the target, thickness, hardness, step and colour, then plot.
#pragma once

#include <cstdint>

extern uint8_t* g_drawTarget;     // plane written by stamps and lines
extern uint8_t g_drawColor[3];    // red, green, blue (SetDrawColor only)
extern int32_t g_brushThickness;  // brush radius T, 1..64
extern float g_brushHardness;     // 0..1
extern int32_t g_lineStep;        // plot every g_lineStep-th point
extern int32_t g_lineStepCount;   // running point counter of the current line
extern uint8_t g_brushCoverage[4096];
extern uint8_t g_brushMask[128 * 128];  // 2T x 2T, rows 2T entries apart
extern int32_t g_bezierCount;
extern int32_t g_bezierControl[256][2];
extern float g_bezierX[256];
extern float g_bezierY[256];

void BuildBrush();
float BrushKernel(float x);
void SetDrawColor(int blue, int green, int red);
void PlotBrushWrap(int x, int y);
void PlotBrushClip(int x, int y);
void DrawLineWrap(int x1, int y1, int x2, int y2);
void DrawLineClip(int x1, int y1, int x2, int y2);
void PlotImageWrap(int x, int y);
void PlotImageClip(int x, int y);
void EvaluateBezier(int n, float* outX, float* outY);
float DeCasteljau(int coordinate, float t);  // coordinate 0 = x, 1 = y
float Lerp(float t, float a, float b);
