#include "stylefiles.h"

#include <QFileDialog>
#include <QFileInfo>

#include "addpending.h"
#include "commands.h"
#include "config.h"
#include "dialog.h"
#include "imagestore.h"
#include "messagebox.h"
#include "plainfiles.h"
#include "profile.h"
#include "helpwindow.h"
#include "programfiles.h"
#include "random.h"
#include "render.h"
#include "script.h"
#include "settings.h"
#include "stylefile.h"
#include "styleopendialog.h"
#include "stylestate.h"
#include "system.h"
#include "text.h"
#include "windowport.h"

namespace {

StyleFileDialogHook g_openHook;
StyleFileDialogHook g_saveHook;

using platform::Q;

int Message(QWidget* parent, const std::string& text, const std::string& caption) {
    return platform::MessageBox(parent, Q(text), Q(caption), platform::MsgIcon::Exclamation);
}

void ReportStyleError(QWidget* parent, StyleError error) {
    const char* caption = StyleErrorCaption(error);
    Message(parent, StyleErrorText(error), caption ? caption : g_appTitle);
}

std::string FileName(const std::string& path) { return QFileInfo(Q(path)).fileName().toStdString(); }

// The file's title: its name without folder and extension.
std::string FileTitle(const std::string& path) {
    return QFileInfo(Q(path)).completeBaseName().toStdString();
}

// The file the open dialog (or its hook) chose; empty for Cancel.
QString ChooseStyleToOpen(QWidget* parent) {
    if (g_openHook) return g_openHook(Q(DialogFolder(kStyleFolder)));
    LoadFileDialog dialog(parent, Q(DialogFolder(kStyleFolder)));
    ShowHelpOnF1(&dialog, HelpFilePath(), QStringLiteral("dlg_style_open.html"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) return dialog.selectedFiles().first();
    return {};
}

QString ChooseStyleToSave(QWidget* parent, const QString& proposed) {
    if (g_saveHook) return g_saveHook(proposed);
    QFileDialog dialog(parent, QString(), proposed, kStyleFileFilters);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    UseTypesFromNames(dialog);
    FitDetailColumns(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("vef");  // the overwrite question is the dialog's own
    dialog.selectFile(proposed);
    ShowHelpOnF1(&dialog, HelpFilePath(), QStringLiteral("dlg_style_save.html"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) return dialog.selectedFiles().first();
    return {};
}

const CommandRow<CStyleFileController> kCommands[] = {
    {cmd::FileOpen, [](CStyleFileController& f) { f.OpenStyle(StyleSource::Dialog(), false); }},
    {cmd::FileMerge, [](CStyleFileController& f) { f.OpenStyle(StyleSource::Dialog(), true); }},
    {cmd::FileSave, [](CStyleFileController& f) { f.Save(); }},
    {cmd::FileSaveAs, [](CStyleFileController& f) { f.SaveAs(); }},
};

}  // namespace

void SetOpenStyleDialogHook(StyleFileDialogHook hook) { g_openHook = std::move(hook); }
void SetSaveStyleDialogHook(StyleFileDialogHook hook) { g_saveHook = std::move(hook); }

// ------------------------------------------------------------ controller

CStyleFileController::CStyleFileController(WindowPort& port) : m_port(port) {}

bool CStyleFileController::RunCommand(int id) {
    if (id >= cmd::RecentFirst && id <= cmd::RecentLast) {
        OpenStyle(StyleSource::Recent(id - cmd::RecentFirst + 1), false);
        return true;
    }
    return RunCommandRow(kCommands, *this, id);
}

void CStyleFileController::Started() {
    if (!g_commandLineFile.empty()) OpenStyle(StyleSource::Path(g_commandLineFile), false);
}

bool CStyleFileController::MayExit() { return !Profile().askToSaveAtExit || AskToSave(); }

bool CStyleFileController::AskToSave() {
    if (g_modified != 1 || g_effectCount == 0) return true;
    const int answer = platform::MessageBox(&m_port.Window(), Q("Save changes to " + g_stylePath + "?"), Q(g_appTitle),
                                            platform::MsgIcon::Exclamation, platform::MsgButtons::YesNoCancel);
    if (answer == platform::kIdCancel) return false;
    // A save that was cancelled or failed keeps the style open.
    return answer != platform::kIdYes || Save();
}

void CStyleFileController::OpenStyle(const StyleSource& source, bool merge) {
    // Merge waits for a pending effect; Open drops it with the script.
    if (merge && RefuseWhileAdding(&m_port.Window())) return;
    if (!merge && !AskToSave()) return;

    // The file: the command line's, a recent one, or the dialog's choice.
    // Only a file that was read becomes the style's path and a recent file.
    std::string path;
    bool listAsRecent = true;
    if (source.from == StyleSource::From::Path) {
        path = source.path;
    } else if (source.from == StyleSource::From::Recent && source.recent >= 1 && source.recent <= kRecentFileCount) {
        path = RecentFile(g_config, source.recent - 1);
        listAsRecent = false;
    } else {
        const QString chosen = ChooseStyleToOpen(&m_port.Window());
        if (chosen.isEmpty()) return;
        RememberFolder(kStyleFolder, QFileInfo(chosen).absolutePath().toStdString());
        m_port.RepaintWindow();
        path = chosen.toStdString();
    }

    // Read and check the whole file before anything changes.
    std::vector<uint8_t> bytes;
    if (StyleError e = ReadStyleFileBytes(path, bytes); e != StyleError::None) {
        ReportStyleError(&m_port.Window(), e);
        return;
    }
    StyleFileHeader header;
    if (StyleError e = ReadStyleHeader(bytes, header); e != StyleError::None) {
        ReportStyleError(&m_port.Window(), e);
        return;
    }
    if (merge) {
        const MergeRefusal refusal = CheckMerge(header, g_canvasWidth, g_canvasHeight, g_randomGenerator, g_bufferCount,
                                                !g_hostPicture);
        if (refusal != MergeRefusal::None) {
            Message(&m_port.Window(), MergeRefusalText(refusal), "Warning...");
            return;
        }
    }
    LoadedStyle style;
    {
        platform::WaitCursor wait;
        StyleError e = ReadStyle(bytes, style);
        // A host's picture keeps the canvas at its size: the style's pictures are fitted to it.
        if (e == StyleError::None && g_hostPicture) e = FitStyleToCanvas(style, g_canvasWidth, g_canvasHeight);
        if (e != StyleError::None) {
            ReportStyleError(&m_port.Window(), e);
            return;
        }
    }
    // A path too long for the settings' field stays out of the list.
    if (listAsRecent && PushRecentFile(g_config, path)) m_port.RebuildRecentFilesMenu();
    // Merge keeps the style's own file, name and title.
    if (!merge) g_stylePath = path;

    platform::WaitCursor wait;
    g_styleLoading = 1;
    const int32_t first = merge ? g_effectCount : 0;
    const size_t added = style.records.size();
    const std::string remark = style.remark;
    const bool defaultSeamless = style.defaultSeamless;
    if (!merge) {
        // The pending entry goes with the whole script.
        g_pendingEffect = 0;
        g_shownRow = -1;
        if (InstallOpenedStyle(std::move(style))) {
            // The image store could not be rebuilt ("Not enough memory." shown): the program ends.
            g_styleLoading = 0;
            g_modified = 0;
            m_port.Exit();
            return;
        }
    } else {
        AppendMergedStyle(std::move(style));
    }
    if (g_seamlessFlags.size() < static_cast<size_t>(kSeamlessFlagCount)) g_seamlessFlags.resize(kSeamlessFlagCount, 0);
    g_addingEffect = 0;
    if (!merge) {
        // The opened style's name, default seamless flag, remark and canvas.
        g_styleName = FileTitle(g_stylePath);
        g_defaultSeamless = defaultSeamless ? 1 : 0;
        g_styleRemark = QString::fromLocal8Bit(remark.c_str());
        m_port.ReplaceCanvas();
    }
    m_port.ReplaceScript(first);

    // The full render, leaving the status bar to this command.
    const uint8_t keep = g_keepStatusText;
    Render({.keepStatusText = true, .full = 1});
    if (!keep) m_port.SetStatusText(Q(" " + path + (merge ? " merged" : " loaded")));

    // An opened style is as its file holds it; merged entries are a change
    // that its file does not hold yet.
    if (!merge) g_modified = 0;
    else if (added > 0) g_modified = 1;
    g_fullRender = 0;
    if (g_cachedImage && g_image) FastCopy(g_cachedImage, g_image, static_cast<size_t>(g_imageBytes));
    g_styleLoading = 0;
}

bool CStyleFileController::Save() {
    // A style that was never saved has no folder yet: ask for a name first.
    if (g_stylePath.find('/') == std::string::npos) return SaveAs();
    m_port.RepaintWindow();
    platform::WaitCursor wait;
    m_port.Window().UpdateData(true);
    const std::vector<uint8_t> file = BuildStyleFile(
        CurrentStyleToSave(g_defaultSeamless != 0, g_styleRemark.toLocal8Bit().toStdString()),
        g_config.compressionLevel);
    std::string error;
    if (!WriteFileAtomically(g_stylePath, file, error)) {
        Message(&m_port.Window(), error, "Error");
        return false;
    }
    m_port.Window().setWindowTitle(StyleWindowTitle());
    m_port.SetStatusText(Q(" " + g_stylePath + " saved"));
    g_modified = 0;
    return true;
}

bool CStyleFileController::SaveAs() {
    const QString proposed = Q(DialogFolder(kStyleFolder)) + Q(FileName(g_stylePath));
    QString chosen = ChooseStyleToSave(&m_port.Window(), proposed);
    if (chosen.isEmpty()) return false;
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += ".vef";
    chosen = QFileInfo(chosen).absoluteFilePath();
    const std::string path = g_stylePath, name = g_styleName;
    g_stylePath = chosen.toStdString();
    g_styleName = FileTitle(g_stylePath);
    m_port.SetStatusText(Q(" " + g_stylePath));
    if (!Save()) {
        // Not written: the style keeps the file it had.
        g_stylePath = path;
        g_styleName = name;
        return false;
    }
    // The style dialogs start where a style was saved last, as where one was opened.
    RememberFolder(kStyleFolder, QFileInfo(chosen).absolutePath().toStdString());
    return true;
}
