/*
 * Keeps the Gradient Map's factor slider within a range that depends on the chosen form, and
 * resets the factor when the form changes.
 */
#include "gradientmappanel.h"

#include <QComboBox>

#include "fx_gradient.h"
#include "imagestore.h"

namespace {

constexpr Field kFactor = VE_FIELD(GradientMapRecord, factor);
constexpr Field kForm = VE_FIELD(GradientMapRecord, form);
constexpr int kFactorSlider = 1006, kFormCombo = 1105;

int32_t Big() { return EvaluateLimit(Canvas(Dim::Big, 1, 0)); }
int32_t Small() { return EvaluateLimit(Canvas(Dim::Small, 1, 0)); }

}  // namespace

std::pair<int32_t, int32_t> CGradientMapDlg::SliderRange(const ControlDesc& c) {
    if (c.field.index != kFactor.index) return CEffectPanel::SliderRange(c);
    switch (FieldWord(kForm)) {
        case kGradientSquare: return {1, Small() - 1};
        case kGradientRadial: return {1, Big() - 1};
        default: return {1, 255};
    }
}

void CGradientMapDlg::OnChoiceChanged(QComboBox* combo) {
    if (Exchanging() || !HasRecord() || combo != Control(kFormCombo)) return CEffectPanel::OnChoiceChanged(combo);
    const int32_t form = combo->currentIndex();
    FieldWord(kForm) = form;
    // The form is written first, then the factor is set to the middle of its new range (128 for
    // forms other than Square and Radial). LoadSlider shows the new factor before Apply renders.
    FieldWord(kFactor) = form == kGradientSquare ? Small() / 2 : (form == kGradientRadial ? Big() / 2 : 128);
    LoadSlider(kFactorSlider);
    Apply();
}
