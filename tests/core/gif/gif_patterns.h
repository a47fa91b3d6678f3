// The pictures of the GIF fixtures in this folder, as colour indices and
// colour tables given by formulas. make_gif_fixtures.cpp encodes them with
// giflib (and gifsicle) and checks that giflib decodes them back; the tests
// compare the program's own reader with the same formulas.
#pragma once

#include <cstdint>

namespace gifpatterns {

// A ramp over n colours.
inline int RampIndex(int x, int y, int n) { return (x * 3 + y * 5) % n; }

// Noise of 256 colours: a linear congruential sequence, one draw a pixel.
inline void NoiseIndices(uint8_t* out, int count, uint32_t seed) {
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = static_cast<uint8_t>(seed >> 16);
    }
}

// Colour i of a table, distinct for every i below 256; `salt` gives the
// local tables colours of their own.
inline void TableColour(int i, int salt, uint8_t rgb[3]) {
    rgb[0] = static_cast<uint8_t>(i * 37 + salt * 101);
    rgb[1] = static_cast<uint8_t>(i * 91 + 17 + salt * 53);
    rgb[2] = static_cast<uint8_t>(255 - i + salt * 29);
}

}  // namespace gifpatterns
