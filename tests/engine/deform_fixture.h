// Shared helpers of the deformation tests: a canvas holding a reproducible
// picture, runs of a record over it, and comparisons with the picture before.
#pragma once

#include <cstring>
#include <vector>

#include "draw_fixture.h"

namespace deformtest {

using drawtest::Record;

// The kit's canvas, w x h with three buffers.
inline void UsePicture(int w, int h) { testkit::UseCanvas(w, h, 3); }

// Image and buffers holding seeded pictures (byte 3 included).
inline void FillPicture() {
    testkit::FillSeeded(g_image, 21);
    for (size_t i = 0; i < g_buffers.size(); ++i) testkit::FillSeeded(g_buffers[i], 31 + uint32_t(i));
}

// Runs the record over a fresh picture; returns the image checksum.
inline uint32_t RenderOver(Record& rec, int seamless = 1, int generator = 1) {
    FillPicture();
    return drawtest::RunOnImage(rec, seamless, generator);
}

inline std::vector<uint8_t> Picture() { return {g_image, g_image + g_imageBytes}; }

// The fresh picture, without running anything.
inline std::vector<uint8_t> Original() {
    FillPicture();
    return Picture();
}

inline const uint8_t* Px(const std::vector<uint8_t>& p, int x, int y) {
    return p.data() + (size_t(y) * size_t(g_canvasWidth) + size_t(x)) * 4;
}

}  // namespace deformtest
