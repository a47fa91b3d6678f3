#include "stylestate.h"

#include <QFileInfo>

#include "config.h"
#include "dialog.h"
#include "fontdlg.h"
#include "profile.h"
#include "random.h"
#include "render.h"
#include "script.h"
#include "windowport.h"

std::string g_appTitle = "Velmora";
std::string g_stylePath = "Untitled.vef";
std::string g_styleName = "Untitled";
uint8_t g_defaultSeamless = 1;
QString g_styleRemark;

void SetUntitledStyle() {
    g_appTitle = Profile().appTitle;
    g_stylePath = "Untitled.vef";
    g_styleName = "Untitled";
    // The Type tool's text is the font dialog's own (fontdlg.h).
    g_typeText = QStringLiteral("Text");
}

QString StyleWindowTitle() {
    return QString::fromStdString(g_appTitle) + " - " + QFileInfo(QString::fromStdString(g_stylePath)).fileName();
}

void StartEmptyStyle(WindowPort& port, const std::function<void()>& firstEntries) {
    ResetScriptKeepingCopy();
    if (firstEntries) firstEntries();
    SetSeamlessFlag(0, g_defaultSeamless);
    g_randomGenerator = 1;
    g_styleRemark.clear();
    // Auto Generate on, as the setting, the check box and the menu show it.
    g_config.autoGenerate = 1;
    if (!g_keepStatusText) port.SetStatusText("Ready");
    port.ReplaceCanvas();
    port.ReplaceScript(0);
    g_displayOnly = 0;
    Render({.force = true});
    g_shownRow = -1;
    port.Window().UpdateData(true);
    g_modified = 0;
}
