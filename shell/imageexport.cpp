/*
 * Writes the working image out in three ways. Save As Bitmap saves g_image once to a chosen file,
 * and Copy Image puts it on the clipboard. Instant Saving stores a base path, an extension and a
 * counter in globals and sets g_instantSaving; later saves arrive through InstantSave. The two
 * file commands share AskExportPath and ExportType, which pick the path and take the format from
 * its extension. The constructor installs InstantSave as the host's saveImageFile callback and the
 * destructor clears it, so the callback reaches this object only while it exists.
 */
#include "imageexport.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>

#include "commands.h"
#include "dialog.h"
#include "imagefile.h"
#include "imagestore.h"
#include "helpwindow.h"
#include "ksfiledialog.h"
#include "messagebox.h"
#include "programfiles.h"
#include "render.h"
#include "settings.h"
#include "stylestate.h"
#include "system.h"
#include "text.h"
#include "windowport.h"

// Pairs of description and pattern separated by '|' and ended by "||". JPEG comes first, in line
// with the dialog's default extension jpg.
const char* const kExportFilter =
    "JPEG (*.JPG)|*.jpg|Windows Bitmap Files (*.BMP)|*.bmp|CompuServe GIF (*.GIF)|*.gif|Portable Network Graphics "
    "(*.PNG)|*.png|Tagged Image File Format (*.TIF)|*.tif||";

namespace {

using platform::Q;

void ShowError(QWidget* parent, const std::string& text) {
    platform::MessageBox(parent, Q(text), QStringLiteral("Error"), platform::MsgIcon::Exclamation);
}

// The export dialog of both commands; the chosen path, or empty for Cancel.
// Its folder becomes the export folder once a file is saved there.
QString AskExportPath(WindowPort& port) {
    // Opens in the remembered export folder, with the style's name as the file name.
    CKSFileDialog dialog(false, QStringLiteral("jpg"), Q(DialogFolder(kExportFolder) + g_styleName),
                         ofn::HideReadOnly | ofn::PathMustExist | ofn::LongNames, kExportFilter, &port.Window());
    dialog.SetOwner(&port.Window());
    ShowHelpOnF1(&dialog, HelpFilePath(), QStringLiteral("dlg_bitmap_save.html"));
    if (dialog.DoModal() != platform::kIdOk) return {};
    // Made absolute so that its folder can be remembered; the window is repainted once the dialog
    // has closed.
    const QString path = QFileInfo(dialog.GetPathName()).absoluteFilePath();
    port.RepaintWindow();
    return path;
}

// The format of the path's extension; an unknown one is refused with a message.
bool ExportType(QWidget* parent, const QString& path, ImageFileType& type) {
    // Only the suffix decides the format, whatever filter was chosen in the dialog.
    if (ImageFileTypeOfExtension(QFileInfo(path).suffix().toStdString(), type)) return true;
    ShowError(parent, "Unable to save " + path.toStdString() +
                        ": the file name must end in .jpg, .bmp, .png, .tif or .gif.");
    return false;
}

void RememberExportFolder(const std::string& path) {
    // Only the folder part of the path is remembered.
    RememberFolder(kExportFolder, QFileInfo(Q(path)).absolutePath().toStdString());
}

void StopInstantSaving(WindowPort& port) {
    // Clears the flag, the menu check and the status text together, so they stay in step.
    g_instantSaving = 0;
    port.SetMenuChecked(cmd::InstantSaving, false);
    port.SetStatusText(QStringLiteral("Instant saving has stopped."));
}

const CommandRow<CImageExport> kCommands[] = {
    {cmd::SaveAsBitmap, [](CImageExport& e) { e.SaveAsBitmapFile(); }},
    {cmd::InstantSaving, [](CImageExport& e) { e.ToggleInstantSaving(); }},
    {cmd::CopyImage, [](CImageExport& e) { e.CopyImage(); }},
};

}  // namespace

CImageExport::CImageExport(WindowPort& port) : m_port(port) {
    // Captures this; the destructor clears the callback so it never outlives the object.
    port.ForHost().saveImageFile = [this](const uint8_t* plane, int width, int height, const std::string& path,
                                          ImageFileType type) { InstantSave(plane, width, height, path, type); };
}

CImageExport::~CImageExport() { m_port.ForHost().saveImageFile = nullptr; }

bool CImageExport::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CImageExport::SaveAsBitmapFile() {
    const QString path = AskExportPath(m_port);
    if (path.isEmpty()) return;
    ImageFileType type;
    if (!ExportType(&m_port.Window(), path, type)) return;
    std::string error;
    bool saved;
    {
        // The wait cursor covers only the save and ends before any error box.
        const platform::WaitCursor wait;
        saved = SaveImageFile(g_image, g_canvasWidth, g_canvasHeight, path.toStdString(), type, error);
    }
    if (!saved) {
        ShowError(&m_port.Window(), error);
        return;
    }
    // The folder is remembered only after a successful save.
    RememberExportFolder(path.toStdString());
    m_port.SetStatusText(QStringLiteral(" ") + path + QStringLiteral(" saved"));
}

void CImageExport::ToggleInstantSaving() {
    // While instant saving is on, the command stops it without asking for a path.
    if (g_instantSaving == 1) {
        StopInstantSaving(m_port);
        return;
    }
    const QString path = AskExportPath(m_port);
    if (path.isEmpty()) return;
    ImageFileType type;
    if (!ExportType(&m_port.Window(), path, type)) return;
    // The render pass names its files with the lower-case extension.
    g_instantSaveExt = ExtensionOfImageFileType(type);
    m_port.SetMenuChecked(cmd::InstantSaving, true);
    g_instantSaving = 1;
    // The folder plus the name without its last extension. For example, /out/frame.v2.png gives
    // /out/frame.v2.
    g_instantSavePath = (QFileInfo(path).absolutePath() + '/' + QFileInfo(path).completeBaseName()).toStdString();
    g_instantSaveCounter = 1;
    m_port.RepaintWindow();
    m_port.SetStatusText(QStringLiteral("Instant saving has started."));
}

void CImageExport::CopyImage() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Nothing is copied when there is no clipboard or no image.
    if (!clipboard || !g_image) return;
    const platform::WaitCursor wait;
    QImage picture(g_canvasWidth, g_canvasHeight, QImage::Format_RGB32);
    for (int y = 0; y < g_canvasHeight; ++y) {
        // Rows advance by g_imageStride, not by the width. Each pixel is 4 bytes with blue first,
        // so bytes 2, 1 and 0 give red, green and blue.
        const uint8_t* src = g_image + static_cast<size_t>(y) * static_cast<size_t>(g_imageStride);
        auto* dst = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < g_canvasWidth; ++x, src += 4) dst[x] = qRgb(src[2], src[1], src[0]);
    }
    clipboard->setImage(picture);
    m_port.SetStatusText("Image is copied to clipboard.");
}

void CImageExport::InstantSave(const uint8_t* plane, int width, int height, const std::string& path,
                               ImageFileType type) {
    std::string error;
    if (SaveImageFile(plane, width, height, path, type, error)) {
        RememberExportFolder(path);
        return;
    }
    // Instant saving is turned off before the error box shows.
    StopInstantSaving(m_port);
    ShowError(&m_port.Window(), error);
}
