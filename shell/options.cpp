/*
 * Builds the Options dialog from constant tables, so one dialog class serves both the program's
 * layout and the plug-in's. Each layout lists groups, and each group lists edits bound to settings
 * fields with their ranges, then check boxes bound to fields. The constructor lays the groups out
 * top to bottom and binds each control to its row. Every edit and click is written to g_config at
 * once, so OK only closes the dialog, and the command then has the window port broadcast
 * SettingsChanged.
 */
#include "options.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <climits>

#include "commands.h"
#include "dialogedits.h"
#include "helpwindow.h"
#include "programfiles.h"
#include "windowport.h"

namespace {

constexpr int kWidth = 151;

constexpr OptionsEdit kVideoEdits[] = {
    {1079, "Frames per second:", &ConfigRecord::aviFramesPerSecond, 1, INT32_MAX, true, 4},
};
constexpr OptionsEdit kInterfaceEdits[] = {
    {1080, "Step value of a scrollbar:", &ConfigRecord::sliderStep, 1, INT32_MAX, true, 4},
};
// Total Buffers accepts 1 to 10; a typed 25 is stored as 10.
constexpr OptionsEdit kImageEdits[] = {
    {1081, "Total Buffers:", &ConfigRecord::totalBuffers, 1, 10, true, 3},
    {1082, "Compression Level:", &ConfigRecord::compressionLevel, 1, 10, true, 0},
};
constexpr OptionsEdit kGridEdits[] = {
    {1133, "Horizontal Spacing:", &ConfigRecord::gridSpacingX, 2, 512, false, 0},
    {1134, "Vertical Spacing:", &ConfigRecord::gridSpacingY, 2, 512, false, 0},
};
constexpr OptionsCheck kGridChecks[] = {
    {1074, "Show Grid", &ConfigRecord::showGrid},
    {1132, "Snap to Grid", &ConfigRecord::snapToGrid},
};
constexpr OptionsEdit kInitialEdits[] = {
    {1143, "Width:", &ConfigRecord::initialWidth, 8, 30000, false, 0},
    {1144, "Height:", &ConfigRecord::initialHeight, 8, 30000, false, 0},
};
constexpr OptionsCheck kInitialChecks[] = {
    {1142, "Seamless", &ConfigRecord::initialSeamless},
};

constexpr OptionsGroup kVideoGroup{"AVI File Options:", kVideoEdits, {}};
constexpr OptionsGroup kInterfaceGroup{"User Interface:", kInterfaceEdits, {}};
constexpr OptionsGroup kImageGroup{"Image Preferences:", kImageEdits, {}};
constexpr OptionsGroup kGridGroup{"Grid:", kGridEdits, kGridChecks};
constexpr OptionsGroup kInitialGroup{"Initial Settings:", kInitialEdits, kInitialChecks};

// The order here is the order from top to bottom in the dialog.
constexpr OptionsGroup kProgramGroups[] = {kVideoGroup, kInterfaceGroup, kImageGroup, kGridGroup, kInitialGroup};
// The plug-in's layout has no frame rate group and no initial settings group.
constexpr OptionsGroup kPlugInGroups[] = {kInterfaceGroup, kImageGroup, kGridGroup};

const CommandRow<COptions> kCommands[] = {
    {cmd::Options, [](COptions& o) { o.OnOptions(); }},
};

}  // namespace

// The heights fit the stacked groups: the program's groups end at 253 and its OK starts at 273 -
// 18 = 255; the plug-in's end at 159 and its OK starts at 162.
const OptionsLayout kProgramOptionsLayout{273, kProgramGroups};
const OptionsLayout kPlugInOptionsLayout{180, kPlugInGroups};

// ---------------------------------------------------------------- dialog

COptionsDlg::COptionsDlg(const OptionsLayout& layout, QWidget* parent) : CDialogBase(parent) {
    setWindowTitle(QStringLiteral("Options"));
    setFixedSize(platform::DluRect(0, 0, kWidth, layout.height).size());
    // The groups one below the other: a title line, a row per edit and per
    // check box.
    constexpr int kTitle = 12, kEditRow = 16, kCheckRow = 12, kGap = 3;
    int y = 7;
    for (const OptionsGroup& group : layout.groups) {
        // The grid group, with two edits and two checks, is 12 + 32 + 24 + 2 = 70 units high.
        const int h = kTitle + kEditRow * int(group.edits.size()) + kCheckRow * int(group.checks.size()) + 2;
        platform::GroupBox(this, group.title, -1, 7, y, kWidth - 14, h);
        int row = y + kTitle;
        for (const OptionsEdit& e : group.edits) {
            platform::StaticText(this, e.label, -1, 14, row + 2, 82, 8);
            // The label sits 2 units below the edit's top, so both stand on the same line.
            m_edits.push_back({&e, DialogEdit(this, e.id, 98, row, 39, 12, e.digitsOnly, e.maxLength), {}});
            row += kEditRow;
        }
        for (const OptionsCheck& c : group.checks) {
            m_checks.push_back({&c, platform::CheckBox(this, c.text, c.id, 14, row, 80, 10)});
            row += kCheckRow;
        }
        y += h + kGap;
    }
    QPushButton* ok = platform::PushButton(this, "OK", platform::kIdOk, 50, layout.height - 18, 50, 14);
    ok->setDefault(true);
    OnUserClick(*this, ok, [this] { OnOK(); });
    // The handlers keep references to elements of m_edits and m_checks, so these vectors must not
    // grow after this point.
    for (BoundEdit& e : m_edits) OnUserEdit(*this, e.edit, [this, &e] { OnEditChanged(e); });
    for (const BoundCheck& c : m_checks) OnUserClick(*this, c.box, [this, &c] { OnCheckClicked(c); });
}

QLineEdit* COptionsDlg::Edit(int id) const {
    for (const BoundEdit& e : m_edits)
        if (e.row->id == id) return e.edit;
    return nullptr;
}

bool COptionsDlg::OnInitDialog() {
    // Only the edits' texts are filled here; the check boxes are set from g_config in
    // DoDataExchange.
    for (BoundEdit& e : m_edits) e.text = QString::number(g_config.*(e.row->field));
    UpdateData(false);
    return true;
}

void COptionsDlg::DoDataExchange(bool save) {
    for (BoundEdit& e : m_edits) {
        if (save) e.text = e.edit->text();
        else SetEditText(e.edit, e.text);
    }
    for (const BoundCheck& c : m_checks)
        if (!save) c.box->setChecked(g_config.*(c.row->field) != 0);
}

void COptionsDlg::OnEditChanged(BoundEdit& edit) {
    UpdateData(true);
    const OptionsEdit& row = *edit.row;
    // The typed text stays in the edit, but the field takes the number clamped to the row's range:
    // 0 in Total Buffers is stored as 1.
    g_config.*(row.field) = std::clamp(platform::TextToInt(edit.text), row.min, row.max);
}

void COptionsDlg::OnCheckClicked(const BoundCheck& check) {
    // A checked box stores 1 and a cleared one stores 0.
    g_config.*(check.row->field) = check.box->isChecked() ? 1 : 0;
}

void COptionsDlg::showEvent(QShowEvent* event) {
    CDialogBase::showEvent(event);
    // Once, on the first edit of the layout (the plug-in's has no frame rate).
    if (m_focused || m_edits.empty()) return;
    m_focused = true;
    m_edits.front().edit->setFocus();
    m_edits.front().edit->selectAll();
}

void COptionsDlg::OnOK() { EndDialog(platform::kIdOk); }

void COptionsDlg::OnHelpInfo() { ShowHelp(this, HelpFilePath(), QStringLiteral("dlg_options.html")); }

// --------------------------------------------------------------- command

bool COptions::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void COptions::OnOptions() {
    COptionsDlg dialog(m_layout, &m_port.Window());
    // Only OK broadcasts the change, though the fields were already written while the dialog was
    // open.
    if (dialog.DoModal() == platform::kIdOk) m_port.SettingsChanged();
}
