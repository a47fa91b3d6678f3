/*
 * Builds the Main Options controls on the client area and ties them to the style and settings
 * globals. Exchange(false) copies the canvas size, the remark, the seamless flag and Auto Generate
 * into the controls, while Exchange(true) writes back only the remark, the one control the user
 * types into. The check box and the menu item both reach OnAutoGenerate through the command rows.
 * Typing in the remark runs through RunHandler and marks the style modified unless the window is
 * filling its controls.
 */
#include "mainoptions.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "commands.h"
#include "config.h"
#include "dialog.h"
#include "imagestore.h"
#include "render.h"
#include "script.h"
#include "stylestate.h"
#include "windowport.h"

namespace {

// The control row reads the state the check box has already taken; the menu row flips the stored
// setting instead.
const CommandRow<CMainOptions> kCommands[] = {
    {ctl::AutoGenerate, [](CMainOptions& o) { o.OnAutoGenerate(false); }},
    {cmd::AutoGenerate, [](CMainOptions& o) { o.OnAutoGenerate(true); }},
};

}  // namespace

CMainOptions::CMainOptions(WindowPort& port) : m_port(port) {
    QWidget* c = port.Client();
    platform::StaticText(c, "Width:", -1, 17, 251, 24, 8);
    platform::StaticText(c, "Height:", -1, 17, 264, 24, 8);
    m_widthLabel = platform::ValueText(c, ctl::WidthText, 43, 251, 25, 10, true);
    m_heightLabel = platform::ValueText(c, ctl::HeightText, 43, 264, 25, 10, true);
    platform::StaticText(c, "Pixels", -1, 73, 251, 24, 8);
    platform::StaticText(c, "Pixels", -1, 73, 265, 24, 8);
    platform::StaticText(c, "Seamless:", -1, 102, 251, 33, 8);
    m_seamlessLabel = platform::ValueText(c, ctl::SeamlessText, 140, 251, 23, 10, false);
    m_autoGenerateCheck = platform::CheckBox(c, "A&uto Generate", ctl::AutoGenerate, 102, 265, 62, 8);
    platform::StaticText(c, "Author's Remark:", -1, 17, 280, 55, 8);
    m_remarkEdit = platform::PlaceControl(new QLineEdit(c), ctl::Remark, 17, 292, 152, 12);

    // textEdited fires only for the user's typing, never for setText, and the Updating test also
    // skips edits made while the window fills its controls.
    QObject::connect(m_remarkEdit, &QLineEdit::textEdited, &port.Window(), [this] {
        if (!m_port.Window().Updating()) platform::RunHandler([this] { OnRemarkChanged(); });
    });
}

bool CMainOptions::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

// Only the remark is saved; the other controls just show values owned elsewhere.
void CMainOptions::Exchange(bool save) {
    if (save) {
        g_styleRemark = m_remarkEdit->text();
        return;
    }
    m_widthLabel->setText(QString::number(g_canvasWidth));
    m_heightLabel->setText(QString::number(g_canvasHeight));
    // setText moves the cursor and drops the edit's undo history, so it is called only when the
    // text really differs.
    if (m_remarkEdit->text() != g_styleRemark) m_remarkEdit->setText(g_styleRemark);
    m_seamlessLabel->setText(g_defaultSeamless ? "Yes" : "No");
    // Any nonzero value counts as on.
    const bool autoGenerate = g_config.autoGenerate != 0;
    m_autoGenerateCheck->setChecked(autoGenerate);
    m_port.SetMenuChecked(cmd::AutoGenerate, autoGenerate);
}

// From the menu with the setting at 1, on becomes false, the setting becomes 0 and both box and
// item are unchecked; from the box, its new checked state is taken as it stands.
void CMainOptions::OnAutoGenerate(bool fromMenu) {
    // The check box has turned itself already; the menu item turns the setting.
    const bool on = fromMenu ? g_config.autoGenerate == 0 : m_autoGenerateCheck->isChecked();
    g_config.autoGenerate = on ? 1 : 0;
    m_autoGenerateCheck->setChecked(on);
    m_port.SetMenuChecked(cmd::AutoGenerate, on);
    // Nothing rendered while the setting was off, so the cached image may be
    // older than the committed entries: an incremental run needs it rebuilt.
    if (on && g_fullRender == 0) ScriptRebuildCache();
    // Runs whether the setting went on or off.
    GenerateImage();
}

void CMainOptions::OnRemarkChanged() {
    // The save pass of the data exchange takes the remark text before the style is marked
    // modified.
    m_port.Window().UpdateData(true);
    g_modified = 1;
}
