#include "stylestate.h"

#include <QFileInfo>

#include "fontdlg.h"
#include "profile.h"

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
