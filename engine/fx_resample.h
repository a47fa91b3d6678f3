// The resampling deformations: Twirl, Pinch, Sine Distortion, Distortion by
// Buffer, Waves and Kaleidoscope (their records are in fx_deform.h, their
// descriptors in fx_deform.cpp's table).
//
// Each kind has two forms that give the same bytes, progress steps, cursor
// and random draws. The plain rule (fx_resample_rule.cpp) walks the pixels
// in the order of the definition and calls a sampler for each. The form the
// executor runs (fx_resample.cpp) works whole rows: the positions of a row go
// into float rows through loops that become vectors, SampleRow takes them
// apart into taps and mixes the four taps, and the rows run in bands over
// threads. The costly factor of Twirl, Pinch and Waves (a cosine and sine, a
// power, a sine) depends on a pixel's distance from its centre alone, so it
// is worked out once for each pair of offsets from the centre (once for both
// orders of the pair where the two axes have the same offsets). Each of
// these kinds keeps its last run's tables with all that their values depend
// on, and a run that asks for the same tables uses them as they are.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fixmath.h"
#include "fx_deform.h"
#include "samplers.h"

void RunTwirl(EffectRecord& record);
void RunPinch(EffectRecord& record);
void RunSineDistortion(EffectRecord& record);
void RunDistortionByBuffer(EffectRecord& record);
void RunWaves(EffectRecord& record);
void RunKaleidoscope(EffectRecord& record);

// A resampling deformation's record by the plain rule, after the executor's
// common steps (a disabled record does nothing, the clamps are written back);
// a record of any other kind does nothing. The tests hold the executor's
// forms to it.
void RunResamplingRule(EffectRecord* record);

// Forgets the tables that Twirl, Pinch and Waves keep from their last run
// and frees their storage: the next run of each builds its tables as a
// first run does (ResetEngineState, the benchmarks' first runs).
void DropKeptTables();
// Forgets what those tables hold but keeps their storage: the next run of
// each builds its tables again, as a run after an edit of its record does
// (the benchmarks' first runs).
void ForgetKeptTables();
// The most values a run's tables may take laid out whole, each value of a
// symmetric table in both its places (0 restores the default: as many as
// are kept for the next run); beyond it a square box's table keeps each
// value once, in half the memory. The tests set 1 so that small canvases
// take the compact layout too.
void SetWholeTablesLimit(int64_t doubles);

// ---------------------------------------------------------------- shared by both forms

namespace resample_detail {

// A double result stored as the float it names.
inline float F(double v) { return static_cast<float>(v); }

// A working value scaled from the style's size to a smaller canvas:
// trunc(num / (den / word)) in floating point, 0 for a word of 0; a result
// that is not finite counts as 0, and the result is held to lo .. hi.
int32_t ScaleToCanvas(double num, double den, int32_t word, int32_t lo, int32_t hi);

// One cell of Twirl or Pinch: its processed box xs .. xe - 1, ys .. ye - 1,
// the centre and the scales that turn the inscribed ellipse into a circle
// of radius R (all single precision), and the cell's strength.
struct Cell {
    int32_t xs, xe, ys, ye;
    float cx, cy, sx, sy, R, R2;
    float strength;
};

// The cells in drawing order (rows of cells top to bottom, cells left to
// right), each strength drawn in that order (Twirl's angle or Pinch's
// exponent, by the record's kind); sets g_progressStep and counts in `rows`
// the box rows, one progress step each.
std::vector<Cell> LayOutCells(const EffectRecord& record, int64_t& rows);

// Every pixel of the cells by the plain rule, from the layer, one progress
// step before each box row.
void TwirlOrPinchPixels(const EffectRecord& record, const std::vector<Cell>& cells);

// Twirl's turn at the squared distance d2 (below R2) from a cell's centre:
// the cosine and sine of t^2 x strength with t = 1 - sqrt(d2) / R.
inline void TwirlTurn(const Cell& c, double d2, double& ca, double& sa) {
    const double t = 1 - std::sqrt(d2) / c.R;
    const double a = t * t * c.strength;
    ca = std::cos(a);
    sa = std::sin(a);
}

// Pinch's factor at the squared distance d2 (single precision, not 0, below
// R2) from a cell's centre: sin(sqrt(d2) x 1.57 / R) to the power strength.
inline double PinchFactor(const Cell& c, float d2) {
    return std::pow(std::sin(std::sqrt(double(d2)) * 1.57 / c.R), double(c.strength));
}

// The terms f(i x pi / divisor) for i = first .. first + count - 1; a
// divisor of 0 or an infinite one gives the term of angle 0.
std::vector<double> WaveTerms(int64_t first, int64_t count, double divisor, double (*f)(double));
double Sin(double a);
double Cos(double a);
// Sine Distortion's divisors h / (2 height) and w / (2 width), not truncated;
// a period count of 0 makes them infinite.
double PeriodDivisor(int32_t side, int32_t periods);

// Waves: the displacement at the squared distance d2 from the centre, and
// the constants it takes from the record.
struct WaveShape {
    double k, phase;
    int32_t amplitude;
    double At(int64_t d2) const {
        return std::sin(std::sqrt(double(d2)) * k + phase) * amplitude * double(0.03125f);
    }
};
WaveShape WaveShapeOf(const WavesRecord& r);

// Kaleidoscope's triangles in drawing order (cell rows, cells, faces), with
// the working offsets of a canvas smaller than the style's; none when the
// zoom factor is not above 0.
std::vector<std::array<TexVertex, 3>> KaleidoscopeTriangles(const KaleidoscopeRecord& r);

}  // namespace resample_detail
