#include "stylefiles.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>

#include "config.h"
#include "imagestore.h"
#include "loadfiledialog.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "panelhost.h"
#include "profile.h"
#include "random.h"
#include "render.h"
#include "script.h"
#include "scriptlist.h"
#include "settings.h"
#include "stylefile.h"
#include "system.h"
#include "viewcontroller.h"

std::string g_appTitle = "Velmora";
std::string g_stylePath = "Untitled.vef";
std::string g_styleName = "Untitled";
std::string g_typeText = "Text";

namespace {

StyleFileDialogHook g_openHook;
StyleFileDialogHook g_saveHook;

QString Q(const std::string& s) { return QString::fromStdString(s); }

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
    if (g_openHook) return g_openHook(Q(g_styleFolder));
    LoadFileDialog dialog(parent, Q(g_styleFolder));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) return dialog.selectedFiles().first();
    return {};
}

QString ChooseStyleToSave(QWidget* parent, const QString& proposed) {
    if (g_saveHook) return g_saveHook(proposed);
    QFileDialog dialog(parent, QString(), proposed, kStyleFileFilters);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("vef");  // the overwrite question is the dialog's own
    dialog.selectFile(proposed);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) return dialog.selectedFiles().first();
    return {};
}

}  // namespace

void SetOpenStyleDialogHook(StyleFileDialogHook hook) { g_openHook = std::move(hook); }
void SetSaveStyleDialogHook(StyleFileDialogHook hook) { g_saveHook = std::move(hook); }

// ------------------------------------------------------------ controller

CStyleFileController::CStyleFileController(CMainDlg& dlg) : m_dlg(dlg) {}

void CStyleFileController::Reset() {
    g_appTitle = Profile().appTitle;
    g_stylePath = "Untitled.vef";
    g_styleName = "Untitled";
    g_typeText = "Text";
    m_dlg.setWindowTitle(Q(WindowTitle()));
}

std::string CStyleFileController::WindowTitle() const { return g_appTitle + " - " + FileName(g_stylePath); }

bool CStyleFileController::AskToSave() {
    if (g_modified != 1 || g_effectCount == 0) return true;
    const int answer = platform::MessageBox(&m_dlg, Q("Save changes to " + g_stylePath + "?"), Q(g_appTitle),
                                            platform::MsgIcon::Exclamation, platform::MsgButtons::YesNoCancel);
    if (answer == platform::kIdCancel) return false;
    // A save that was cancelled or failed keeps the style open.
    return answer != platform::kIdYes || Save();
}

void CStyleFileController::OpenStyle(const StyleSource& source, bool merge) {
    // Merge waits for a pending effect; Open drops it with the script.
    if (merge && RefuseWhileAdding(&m_dlg)) return;
    if (!merge && !AskToSave()) return;

    // The file: the command line's, a recent one, or the dialog's choice.
    if (source.from == StyleSource::From::Path) {
        PushRecentFile(g_config, source.path);
        m_dlg.RebuildRecentFilesMenu();
        g_stylePath = RecentFile(g_config, 0);
    } else if (source.from == StyleSource::From::Recent && source.recent >= 1 && source.recent <= kRecentFileCount) {
        g_stylePath = RecentFile(g_config, source.recent - 1);
    } else {
        const QString chosen = ChooseStyleToOpen(&m_dlg);
        if (chosen.isEmpty()) return;
        RememberFolder(kStyleFolder, QFileInfo(chosen).absolutePath().toStdString());
        m_dlg.RepaintWindow();
        g_stylePath = chosen.toStdString();
        PushRecentFile(g_config, g_stylePath);
        m_dlg.RebuildRecentFilesMenu();
    }

    // Read and check the whole file before anything changes.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(g_stylePath, bytes)) {
        ReportStyleError(&m_dlg, StyleError::UnableToOpen);
        return;
    }
    StyleFileHeader header;
    if (StyleError e = ReadStyleHeader(bytes, header); e != StyleError::None) {
        ReportStyleError(&m_dlg, e);
        return;
    }
    if (merge) {
        const MergeRefusal refusal = CheckMerge(header, g_canvasWidth, g_canvasHeight, g_randomGenerator, g_bufferCount,
                                                !Profile().hostCanvas);
        if (refusal != MergeRefusal::None) {
            Message(&m_dlg, MergeRefusalText(refusal), "Warning...");
            return;
        }
    }
    LoadedStyle style;
    {
        platform::WaitCursor wait;
        StyleError e = ReadStyle(bytes, style);
        // The host's canvas keeps its size: the style's pictures are fitted to it.
        if (e == StyleError::None && Profile().hostCanvas) e = FitStyleToCanvas(style, g_canvasWidth, g_canvasHeight);
        if (e != StyleError::None) {
            ReportStyleError(&m_dlg, e);
            return;
        }
    }

    platform::WaitCursor wait;
    CScriptListController& script = m_dlg.Script();
    g_styleLoading = 1;
    g_scriptList->setUpdatesEnabled(false);
    const int32_t first = merge ? g_effectCount : 0;
    const std::string remark = style.remark;
    const bool defaultSeamless = style.defaultSeamless;
    if (!merge) {
        // The pending entry goes with the whole script.
        g_pendingEffect = 0;
        g_shownRow = -1;
        script.DisableButtons();
        g_scriptList->setEnabled(true);
        g_scriptList->clear();
        if (InstallOpenedStyle(std::move(style))) {
            // The image store could not be rebuilt ("Not enough memory." shown): the program ends.
            g_styleLoading = 0;
            g_modified = 0;
            m_dlg.OnCancel();
            return;
        }
    } else {
        AppendMergedStyle(std::move(style));
    }
    if (g_seamlessFlags.size() < static_cast<size_t>(kSeamlessFlagCount)) g_seamlessFlags.resize(kSeamlessFlagCount, 0);
    script.InsertRows(first);

    if (!merge) {
        // Title, name, buffers, size texts, remark and zoom.
        m_dlg.setWindowTitle(Q(WindowTitle()));
        g_styleName = FileTitle(g_stylePath);
        m_dlg.View().FillSourceCombo();
        g_defaultSeamless = defaultSeamless ? 1 : 0;
        m_dlg.SetSizeTexts();
        m_dlg.SetSeamlessText();
        m_dlg.SetRemarkText(QString::fromLocal8Bit(remark.c_str()));
        m_dlg.View().FitCanvas(false);
        m_dlg.UpdateData(false);
    } else if (QListWidgetItem* row = g_scriptList->item(g_currentEffect)) {
        row->setSelected(false);
    }

    // The full render, leaving the status bar to this command.
    g_addingEffect = 0;
    const uint8_t keep = g_keepStatusText;
    Render({.keepStatusText = true, .full = 1});
    if (!keep) m_dlg.SetStatusText(Q(" " + g_stylePath + (merge ? " merged" : " loaded")));

    g_modified = 0;
    g_fullRender = 0;
    m_dlg.EnableBlockedCommands();
    if (g_cachedImage && g_image) FastCopy(g_cachedImage, g_image, static_cast<size_t>(g_imageBytes));
    ShowEffectPanel("Blank");
    g_scriptList->setUpdatesEnabled(true);
    g_scriptList->update();
    g_styleLoading = 0;
    script.ShowTreeTop();
}

bool CStyleFileController::Save() {
    // A style that was never saved has no folder yet: ask for a name first.
    if (g_stylePath.find('/') == std::string::npos) return SaveAs();
    m_dlg.RepaintWindow();
    platform::WaitCursor wait;
    m_dlg.UpdateData(true);
    const std::vector<uint8_t> file = BuildStyleFile(
        CurrentStyleToSave(g_defaultSeamless != 0, m_dlg.RemarkText().toLocal8Bit().toStdString()),
        g_config.compressionLevel);
    std::string error;
    if (!WriteFileAtomically(g_stylePath, file, error)) {
        Message(&m_dlg, error, "Error");
        return false;
    }
    m_dlg.setWindowTitle(Q(WindowTitle()));
    m_dlg.SetStatusText(Q(" " + g_stylePath + " saved"));
    g_modified = 0;
    return true;
}

bool CStyleFileController::SaveAs() {
    const QString proposed = Q(g_styleFolder) + Q(FileName(g_stylePath));
    QString chosen = ChooseStyleToSave(&m_dlg, proposed);
    if (chosen.isEmpty()) return false;
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += ".vef";
    chosen = QFileInfo(chosen).absoluteFilePath();
    g_stylePath = chosen.toStdString();
    g_styleName = FileTitle(g_stylePath);
    m_dlg.SetStatusText(Q(" " + g_stylePath));
    return Save();
}
