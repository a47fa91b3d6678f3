// Colours held as one value (COLORREF): red in the low byte, then green and
// blue; the high byte is 0. Pixels of the image store hold blue, green and
// red in bytes 0, 1 and 2, so a COLORREF becomes a pixel by exchanging bytes
// 0 and 2.
#pragma once

#include <QColor>
#include <cstdint>

constexpr uint32_t MakeColorref(int red, int green, int blue) {
    return static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
           static_cast<uint32_t>(blue & 0xFF) << 16;
}

inline QColor ColorFromColorref(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

inline uint32_t ColorrefFromColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return MakeColorref(rgb.red(), rgb.green(), rgb.blue());
}
