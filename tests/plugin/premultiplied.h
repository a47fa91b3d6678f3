// What the host gets back for a colour the import premultiplied by a: the
// colour divided by a again (rounded, at most 255), or as it is where a is 0.
#pragma once

#include <cmath>

inline unsigned Unpremultiplied(unsigned premultiplied, unsigned a) {
    if (a == 0) return premultiplied;
    const double v = std::floor(premultiplied * 255.0 / a + 0.5);
    return v > 255 ? 255u : static_cast<unsigned>(v);
}
