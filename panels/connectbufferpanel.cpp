/*
 * Enables the blend combo only when there is no mask combo, or when its first entry or no entry is
 * selected.
 */
#include "connectbufferpanel.h"

#include <QComboBox>

namespace {
constexpr int kMaskCombo = 1126, kBlendCombo = 1030;
}  // namespace

void CConnectBufferDlg::ApplyEnablingRules() {
    auto* mask = static_cast<QComboBox*>(Control(kMaskCombo));
    if (QWidget* blend = Control(kBlendCombo)) blend->setEnabled(!mask || mask->currentIndex() <= 0);
}
