// The Blank panel: the page of catalogue entry 0, one static text, no record.
#pragma once

#include "effectpanel.h"

class CBlankDlg : public CEffectPanel {
    Q_OBJECT
public:
    using CEffectPanel::CEffectPanel;
    bool OnInitDialog() override { return true; }
    void OnShowWindow(bool, int = 0) override {}
};
