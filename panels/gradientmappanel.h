// The Gradient Map panel, which needs more than its table.
#pragma once

#include "effectpanel.h"

// Gradient Map: the factor slider's range follows the form (Square 1 ..
// small - 1, Radial 1 .. big - 1, the others 1..255), and choosing a form
// resets the factor to the middle of its new range.
class CGradientMapDlg : public CEffectPanel {
    Q_OBJECT
public:
    using CEffectPanel::CEffectPanel;
    void OnChoiceChanged(QComboBox* combo) override;

protected:
    std::pair<int32_t, int32_t> SliderRange(const ControlDesc& c) override;
};
