/*
 * Runs Tools > Resample. CResampleDlg edits the width and height as text and, while Constrain
 * Proportions is checked, fills the other side from the canvas proportions. On OK it clamps both
 * sides and fits them to the store limits. CResample::OnResample opens the dialog and reallocates
 * the image store at the returned size. It then resizes the picture records, going back to the old
 * size if they cannot follow. Last, it resets the script to its blank state and forces a full
 * render.
 */
#include "resample.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <climits>

#include "addpending.h"
#include "commands.h"
#include "dialogedits.h"
#include "helpwindow.h"
#include "imagestore.h"
#include "picture.h"
#include "programfiles.h"
#include "render.h"
#include "script.h"
#include "system.h"
#include "windowport.h"

namespace {

constexpr int kWidthId = 1149;
constexpr int kHeightId = 1150;
constexpr int kConstrainId = 1151;
constexpr int kResetId = 1148;

const CommandRow<CResample> kCommands[] = {
    {cmd::Resample, [](CResample& r) { r.OnResample(); }},
};

}  // namespace

// ---------------------------------------------------------------- dialog

CResampleDlg::CResampleDlg(QWidget* parent) : CDialogBase(parent) {
    setWindowTitle(QStringLiteral("Resample"));
    setFixedSize(platform::DluRect(0, 0, 140, 82).size());
    platform::StaticText(this, "New Width:", -1, 7, 9, 44, 8);
    m_widthEdit = DialogEdit(this, kWidthId, 53, 7, 36, 12, true);
    platform::StaticText(this, "New Height:", -1, 7, 25, 44, 8);
    m_heightEdit = DialogEdit(this, kHeightId, 53, 23, 36, 12, true);
    m_constrainBox = platform::CheckBox(this, QStringLiteral("Constrain Proportions"), kConstrainId, 7, 43, 86, 10);
    QPushButton* ok = platform::PushButton(this, "OK", platform::kIdOk, 96, 7, 37, 14);
    ok->setDefault(true);
    QPushButton* cancel = platform::PushButton(this, "Cancel", platform::kIdCancel, 96, 24, 37, 14);
    QPushButton* reset = platform::PushButton(this, "Reset", kResetId, 96, 41, 37, 14);

    OnUserEdit(*this, m_widthEdit, [this] { OnSideEdited(true); });
    OnUserEdit(*this, m_heightEdit, [this] { OnSideEdited(false); });
    OnUserClick(*this, ok, [this] { OnOK(); });
    OnUserClick(*this, cancel, [this] { OnCancel(); });
    OnUserClick(*this, reset, [this] { OnReset(); });
}

int32_t CResampleDlg::ProportionalSide(int32_t to, int32_t from, int32_t side) {
    // A zero side on the current image gives 0 rather than a division by zero.
    if (from == 0) return 0;
    // Example: a canvas of 800 x 600 with the width set to 400 gives 600 / 800 x 400 = 300 as the
    // new height.
    const long double v = static_cast<long double>(to) / from * side;
    return static_cast<int32_t>(std::clamp<long double>(v, INT32_MIN, INT32_MAX));
}

bool CResampleDlg::OnInitDialog() {
    // The dialog opens on the current canvas size, with the proportions kept.
    m_widthText = QString::number(g_canvasWidth);
    m_heightText = QString::number(g_canvasHeight);
    m_constrain = true;
    UpdateData(false);
    return true;
}

// With save, the controls are copied into the fields; without it, the fields are written back into
// the controls.
void CResampleDlg::DoDataExchange(bool save) {
    if (save) {
        m_widthText = m_widthEdit->text();
        m_heightText = m_heightEdit->text();
        m_constrain = m_constrainBox->isChecked();
        return;
    }
    SetEditText(m_widthEdit, m_widthText);
    SetEditText(m_heightEdit, m_heightText);
    m_constrainBox->setChecked(m_constrain);
}

void CResampleDlg::OnSideEdited(bool width) {
    // Reads the controls first, so the edited side and the check box are current before the other
    // side is computed.
    UpdateData(true);
    if (!m_constrain) return;
    // The other side comes from the canvas proportions and the edited value, never from the other
    // edit's contents.
    if (width)
        m_heightText =
            QString::number(ProportionalSide(g_canvasHeight, g_canvasWidth, platform::TextToInt(m_widthText)));
    else
        m_widthText =
            QString::number(ProportionalSide(g_canvasWidth, g_canvasHeight, platform::TextToInt(m_heightText)));
    UpdateData(false);
}

// Reads the controls first, so the check box state survives the write back; only the two sides
// return to the canvas size.
void CResampleDlg::OnReset() {
    UpdateData(true);
    m_widthText = QString::number(g_canvasWidth);
    m_heightText = QString::number(g_canvasHeight);
    UpdateData(false);
    m_widthEdit->setFocus();
}

void CResampleDlg::OnHelpInfo() { ShowHelp(this, HelpFilePath(), QStringLiteral("dlg_resample.html")); }

void CResampleDlg::OnOK() {
    UpdateData(true);
    // Each side is clamped to kMinSide..kMaxSide, so 0 becomes 16 and 99999 becomes 30000.
    int32_t w = std::clamp(platform::TextToInt(m_widthText), kMinSide, kMaxSide);
    int32_t h = std::clamp(platform::TextToInt(m_heightText), kMinSide, kMaxSide);
    // 30000 x 30000 is 3.6 GB a plane: no store holds it.
    FitToStoreLimits(w, h);
    // FitToStoreLimits may shrink the sides, and the max keeps each of them at least kMinSide.
    m_newWidth = std::max(w, kMinSide);
    m_newHeight = std::max(h, kMinSide);
    EndDialog(platform::kIdOk);
}

// --------------------------------------------------------------- command

bool CResample::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CResample::OnResample() {
    if (RefuseWhileAdding(&m_port.Window())) return;
    // The old size is kept to rebuild the store if the picture records cannot follow the new one.
    const int32_t oldWidth = g_canvasWidth, oldHeight = g_canvasHeight;
    g_pictureWidth = oldWidth;
    g_pictureHeight = oldHeight;
    CResampleDlg dialog(&m_port.Window());
    // Cancel leaves the canvas, the records and the script unchanged.
    if (dialog.DoModal() != platform::kIdOk) return;

    const platform::WaitCursor wait;
    // The memory cannot hold the store ("Not enough memory." shown): the
    // old store, and with it the image and the style, stays.
    if (AllocImageStore(dialog.NewWidth(), dialog.NewHeight())) return;
    // Every picture record follows the canvas, disabled ones too; the
    // render's own replacement then has nothing left to do.
    if (!ResizePictureRecords()) {
        // The records keep the old size, so the canvas goes back to it.
        if (AllocImageStore(oldWidth, oldHeight)) {
            // When even the old size cannot be allocated again, the port's Exit is called and
            // nothing is rendered.
            m_port.Exit();
            return;
        }
    }
    // After the canvas and script views are replaced, no row is shown and the current effect sits
    // past the last entry. A forced full render then draws the whole script at the new size.
    m_port.ReplaceCanvas();
    // The script's blank state: no row selected, the Blank panel.
    m_port.ReplaceScript(g_effectCount);
    g_shownRow = -1;
    g_currentEffect = g_effectCount;
    g_fullRender = 1;
    Render({.force = true});
}
