/*
 * Shows the video file dialog, which starts in the remembered video folder with the style's name,
 * and returns the absolute path chosen.
 */
#include "videofile.h"

#include <QFileInfo>

#include "dialog.h"
#include "helpwindow.h"
#include "ksfiledialog.h"
#include "programfiles.h"
#include "settings.h"
#include "stylestate.h"
#include "text.h"
#include "windowport.h"

namespace {
constexpr const char* kVideoFilter = "AVI Video Files (*.avi)|*.avi||";
}  // namespace

QString AskVideoPath(WindowPort& port, bool open) {
    CKSFileDialog dialog(open, QStringLiteral("avi"), platform::Q(g_aviFolder + g_styleName),
                         ofn::HideReadOnly | ofn::PathMustExist | ofn::LongNames, kVideoFilter, &port.Window());
    dialog.SetOwner(&port.Window());
    ShowHelpOnF1(&dialog, HelpFilePath(), QStringLiteral("dlg_video_file.html"));
    // Cancel gives an empty string.
    if (dialog.DoModal() != platform::kIdOk) return {};
    // The main window is repainted where the dialog covered it before the caller goes on.
    port.RepaintWindow();
    return QFileInfo(dialog.GetPathName()).absoluteFilePath();
}
