// Smoothing passes shared by several effects.
//
//   BlurPass(plane, passes)  four-neighbour smoothing of every byte, in place
//                            (Blur, Unsharp Mask, Noise, Threshold)
//   HardBlurPass(plane)      one pass of the hard form: the neighbours' mean
//   GaussianBlur(r, g)       separable weighted blur of bytes 0..2 of g_image
//   BoxBlur(r)               separable moving average of bytes 0..2 of g_image
//
// All of them wrap at the edges when g_seamless is 1 and clamp otherwise,
// and call StepProgress with the step the calling effect has set:
// BlurPass and HardBlurPass once per row of every pass, GaussianBlur and
// BoxBlur once per row and once per column. GaussianBlur and BoxBlur use
// g_layer as their copy of the image.
//
// GaussianBlur and BoxBlur split both passes into bands of rows over threads
// (parallel.h). BlurPass and HardBlurPass give the bytes of
// SmoothingPassByRule, whose every byte depends on the new values left of it
// and above it: they run the rows of a band of eight side by side, each a
// pixel behind the one above (smoothrows.h), and split a pass into blocks of
// a band by a span of those steps that run as a wavefront over threads
// (ForEachWaveBlock; the progress steps follow each pass on the calling
// thread).
#pragma once

#include <cstdint>

constexpr int kGaussKernelSize = 1024;
// The weights of the last GaussianBlur: entries 0 .. 2 x (radius + 1) - 1.
extern int32_t g_gaussKernel[kGaussKernelSize];

// One pass by its rule: rows top to bottom, bytes left to right, each new
// value written back at once, so that a byte's left and upper neighbours are
// already new when they lie inside the image and its right and lower ones
// still old; at the edges the neighbours wrap (g_seamless 1) or are the byte
// itself. Soft form: (sum >> 3) + (c >> 1) wrapped, ((sum >> 2) + c) >> 1
// clamped; hard form: sum >> 2. BlurPass and HardBlurPass give these bytes.
void SmoothingPassByRule(uint8_t* plane, bool hard);

// `passes` passes over all four bytes of every pixel; 0 or less does nothing.
void BlurPass(uint8_t* plane, int32_t passes);
void HardBlurPass(uint8_t* plane);
void GaussianBlur(int32_t radius, int32_t roughness);
void BoxBlur(int32_t radius);

// Fills g_gaussKernel for GaussianBlur and returns the sum of its weights.
int32_t BuildGaussKernel(int32_t radius, int32_t roughness);
