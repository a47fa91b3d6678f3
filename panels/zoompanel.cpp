/*
 * Re-ranges Zoom's offset sliders each time the zoom value is stored, recentring both offsets, and
 * drops back to the base ranges on the next show.
 */
#include "zoompanel.h"

#include <algorithm>

#include "fixmath.h"
#include "fx_special.h"
#include "imagestore.h"

namespace {

constexpr Field kZoom = VE_FIELD(ZoomRecord, zoomInPercents);
constexpr Field kOffsetX = VE_FIELD(ZoomRecord, xOffset);
constexpr Field kOffsetY = VE_FIELD(ZoomRecord, yOffset);
constexpr int kOffsetXSlider = 1023, kOffsetYSlider = 1024;

}  // namespace

void CZoomDlg::OnShowWindow(bool show, int status) {
    // Clearing the flag makes SliderRange fall through to the base canvas ranges.
    if (show) m_zoomed = false;
    CEffectPanel::OnShowWindow(show, status);
}

std::pair<int32_t, int32_t> CZoomDlg::SliderRange(const ControlDesc& c) {
    if (m_zoomed && c.field.index == kOffsetX.index) return {-m_reachX, m_reachX};
    if (m_zoomed && c.field.index == kOffsetY.index) return {-m_reachY, m_reachY};
    return CEffectPanel::SliderRange(c);
}

void CZoomDlg::OnSliderStored(const ControlDesc& c) {
    if (c.field.index != kZoom.index) return;
    // The zoomed picture's reach: side + (side x b - side) / 2, b at least 1.
    const double b = std::max(FieldWord(kZoom) * 0.01, 1.0);
    const double w = g_canvasWidth, h = g_canvasHeight;
    m_reachX = TruncToInt32(static_cast<float>(w + (w * b - w) * 0.5));
    m_reachY = TruncToInt32(static_cast<float>(h + (h * b - h) * 0.5));
    // Set before the reloads, so any range query during them sees the new reach.
    m_zoomed = true;
    FieldWord(kOffsetX) = 0;
    FieldWord(kOffsetY) = 0;
    LoadSlider(kOffsetXSlider);
    LoadSlider(kOffsetYSlider);
}
