// The Zoom panel: the one special effect panel that needs more than its table.
#pragma once

#include "effectpanel.h"

// Zoom: changing the zoom (every scroll message of its slider, or its edit)
// re-ranges the offset sliders to what the zoomed picture covers, recentres
// both offsets at 0 and renders; the next show restores the canvas ranges.
class CZoomDlg : public CEffectPanel {
    Q_OBJECT
public:
    using CEffectPanel::CEffectPanel;
    void OnShowWindow(bool show, int status = 0) override;

protected:
    std::pair<int32_t, int32_t> SliderRange(const ControlDesc& c) override;
    void OnSliderStored(const ControlDesc& c) override;

private:
    bool m_zoomed = false;  // the offset ranges follow the zoom
    int32_t m_reachX = 0, m_reachY = 0;
};
