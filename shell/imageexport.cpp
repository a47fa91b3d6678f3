#include "imageexport.h"

#include <QFileInfo>
#include <algorithm>

#include "imagefile.h"
#include "imagestore.h"
#include "ksfiledialog.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "render.h"
#include "settings.h"
#include "system.h"

const char* const kExportFilter =
    "JPEG (*.JPG)|*.jpg|Windows Bitmap Files (*.BMP)|*.bmp|CompuServe GIF (*.GIF)|*.gif|Portable Network Graphics "
    "(*.PNG)|*.png|Tagged Image File Format (*.TIF)|*.tif||";

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void ShowError(CMainDlg& main, const std::string& text) {
    platform::MessageBox(&main, Q(text), QStringLiteral("Error"), platform::MsgIcon::Exclamation);
}

// The export dialog of both commands; the chosen path, or empty for Cancel.
// A chosen file makes its folder the export folder.
QString AskExportPath(CMainDlg& main) {
    CKSFileDialog dialog(false, QStringLiteral("jpg"), Q(g_exportFolder + g_styleName),
                         ofn::HideReadOnly | ofn::PathMustExist | ofn::LongNames, kExportFilter, &main);
    dialog.SetOwner(&main);
    if (dialog.DoModal() != platform::kIdOk) return {};
    const QString path = QFileInfo(dialog.GetPathName()).absoluteFilePath();
    RememberFolder(kExportFolder, QFileInfo(path).absolutePath().toStdString());
    main.RepaintWindow();
    return path;
}

// The format of the path's extension; an unknown one is refused with a message.
bool ExportType(CMainDlg& main, const QString& path, ImageFileType& type) {
    if (ImageFileTypeOfExtension(QFileInfo(path).suffix().toStdString(), type)) return true;
    ShowError(main, "Unable to save " + path.toStdString() +
                        ": the file name must end in .jpg, .bmp, .png, .tif or .gif.");
    return false;
}

void StopInstantSaving() {
    g_instantSaving = 0;
    if (!g_mainWnd) return;
    g_mainWnd->SetMenuChecked(cmd::InstantSaving, false);
    g_mainWnd->SetStatusText(QStringLiteral("Instant saving has stopped."));
}

}  // namespace

void SaveAsBitmapFile(CMainDlg& main) {
    const QString path = AskExportPath(main);
    if (path.isEmpty()) return;
    ImageFileType type;
    if (!ExportType(main, path, type)) return;
    std::string error;
    bool saved;
    {
        const platform::WaitCursor wait;
        saved = SaveImageFile(g_image, g_canvasWidth, g_canvasHeight, path.toStdString(), type, error);
    }
    if (!saved) {
        ShowError(main, error);
        return;
    }
    main.SetStatusText(QStringLiteral(" ") + path + QStringLiteral(" saved"));
}

void ToggleInstantSaving(CMainDlg& main) {
    if (g_instantSaving == 1) {
        StopInstantSaving();
        return;
    }
    const QString path = AskExportPath(main);
    if (path.isEmpty()) return;
    ImageFileType type;
    if (!ExportType(main, path, type)) return;
    // The render pass names its files with the lower-case extension.
    g_instantSaveExt = ExtensionOfImageFileType(type);
    main.SetMenuChecked(cmd::InstantSaving, true);
    g_instantSaving = 1;
    g_instantSavePath = g_exportFolder + QFileInfo(path).completeBaseName().toStdString();
    g_instantSaveCounter = 1;
    main.RepaintWindow();
    main.SetStatusText(QStringLiteral("Instant saving has started."));
}

void InstantSaveImage(const uint8_t* plane, int width, int height, const std::string& path, ImageFileType type) {
    std::string error;
    if (SaveImageFile(plane, width, height, path, type, error)) return;
    StopInstantSaving();
    if (g_mainWnd)
        ShowError(*g_mainWnd, error);
    else
        platform::MessageBox(nullptr, Q(error), QStringLiteral("Error"), platform::MsgIcon::Exclamation);
}
