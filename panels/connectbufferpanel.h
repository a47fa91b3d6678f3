// The Connect Buffer panel: the blend combo is enabled only while no mask is
// chosen (the layout without the mask word has no mask combo).
#pragma once

#include "effectpanel.h"

class CConnectBufferDlg : public CEffectPanel {
    Q_OBJECT
public:
    using CEffectPanel::CEffectPanel;

protected:
    void ApplyEnablingRules() override;
};
