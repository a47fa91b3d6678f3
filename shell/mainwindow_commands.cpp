// The main window's command table: every menu item, accelerator and button
// by its id, and the commands that belong to no controller (Generate, Auto
// Generate, Copy Image to Clipboard, the help links). Ids without a row (the
// dialogs and tools this build does not have) do nothing.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QUrl>

#include "config.h"
#include "imageexport.h"
#include "imagestore.h"
#include "mainwindow.h"
#include "panelhost.h"
#include "profile.h"
#include "random.h"
#include "render.h"
#include "script.h"
#include "system.h"

namespace {

const char* const kWebSite = "https://www.tobrind.example/velmora/";
const char* const kSupportMail = "mailto:support@tobrind.example?subject=Velmora%204.7";

void OpenHelpFile(CMainDlg&) {
    platform::OpenUrl(QUrl::fromLocalFile(QString::fromStdString(g_installFolder + "ve.chm")).toString());
}

struct CommandRow {
    int id;
    void (*run)(CMainDlg&);
};

const CommandRow kCommands[] = {
    // Script editing.
    {ctl::Add, [](CMainDlg& d) { d.Script().OnAdd(); }},
    {ctl::Cancel, [](CMainDlg& d) { d.Script().OnCancel(); }},
    {ctl::State, [](CMainDlg& d) { d.Script().OnToggleState(); }},
    {ctl::Remove, [](CMainDlg& d) { d.Script().OnRemove(); }},
    {ctl::Copy, [](CMainDlg& d) { d.Script().OnCopy(); }},
    {ctl::Paste, [](CMainDlg& d) { d.Script().OnPaste(); }},
    // The view.
    {ctl::AutoZoom, [](CMainDlg& d) { d.View().OnAutoZoom(); }},
    {cmd::AutoZoom, [](CMainDlg& d) { d.View().OnAutoZoom(); }},
    {ctl::ZoomIn, [](CMainDlg& d) { d.View().OnZoomIn(); }},
    {ctl::ZoomOut, [](CMainDlg& d) { d.View().OnZoomOut(); }},
    {ctl::Zoom100, [](CMainDlg& d) { d.View().OnZoom100(); }},
    {cmd::FitZoom100, [](CMainDlg& d) { d.View().OnZoom100(); }},
    // Rendering.
    {ctl::Generate, [](CMainDlg& d) { d.OnGenerate(); }},
    {ctl::AutoGenerate, [](CMainDlg& d) { d.OnAutoGenerate(false); }},
    {cmd::AutoGenerate, [](CMainDlg& d) { d.OnAutoGenerate(true); }},
    // Style files.
    {cmd::FileNew, [](CMainDlg& d) { d.OnFileNew(); }},
    {cmd::FileOpen, [](CMainDlg& d) { d.Styles().OpenStyle(StyleSource::Dialog(), false); }},
    {cmd::FileMerge, [](CMainDlg& d) { d.Styles().OpenStyle(StyleSource::Dialog(), true); }},
    {cmd::FileSave, [](CMainDlg& d) { d.Styles().Save(); }},
    {cmd::FileSaveAs, [](CMainDlg& d) { d.Styles().SaveAs(); }},
    {cmd::Exit, [](CMainDlg& d) { d.OnCancel(); }},
    // Tools that wait for a pending effect.
    {cmd::BatchProcessing, [](CMainDlg& d) { RefuseWhileAdding(&d); }},
    {cmd::Resample, [](CMainDlg& d) { RefuseWhileAdding(&d); }},
    {cmd::CopyImage, [](CMainDlg& d) { d.OnCopyImage(); }},
    // Image export.
    {cmd::SaveAsBitmap, SaveAsBitmapFile},
    {cmd::InstantSaving, ToggleInstantSaving},
    // Help.
    {cmd::HelpContents, OpenHelpFile},
    {cmd::WebSite, [](CMainDlg&) { platform::OpenUrl(kWebSite); }},
    {cmd::TechnicalSupport, [](CMainDlg&) { platform::OpenUrl(kSupportMail); }},
};

}  // namespace

void CMainDlg::OnCommand(int id) {
    if (IsEnded()) return;
    platform::RunHandler([this, id] {
        if (id >= cmd::RecentFirst && id <= cmd::RecentLast) {
            m_styles.OpenStyle(StyleSource::Recent(id - cmd::RecentFirst + 1), false);
            return;
        }
        if (id == ctl::MoveImageToEditor && Profile().button1152 == Button1152::MoveImageToEditor) {
            OnMoveImageToEditor();
            return;
        }
        if (!Profile().videoRecording && (id == cmd::StartRecord || id == cmd::StopRecord)) return;
        for (const CommandRow& row : kCommands)
            if (row.id == id) {
                row.run(*this);
                return;
            }
    });
}

std::exception_ptr CMainDlg::TakeError() {
    std::exception_ptr error = m_error;
    m_error = nullptr;
    return error;
}

void CMainDlg::OnMoveImageToEditor() {
    // The image goes to the host while the planes still stand; the exit path
    // frees them afterwards.
    if (m_handOver) m_handOver();
    OnCancel();
}

void CMainDlg::OnFileNew() {
    // The stand-alone program asks the size in the New dialog, which this
    // build does not have yet; the plug-in keeps the host's size and asks
    // nothing.
    if (!Profile().hostCanvas) return;
    RepaintWindow();
    const platform::WaitCursor wait;
    g_bufferCount = g_config.totalBuffers;
    // The store starts again from the host's picture.
    if (AllocImageStore(g_canvasWidth, g_canvasHeight)) {
        OnCancel();
        return;
    }
    m_viewController.FillSourceCombo();
    ResetScriptState();

    m_remarkText.clear();
    m_autoGenerateCheck->setChecked(true);
    SetMenuChecked(cmd::AutoGenerate, true);
    g_config.autoGenerate = 1;
    SetSizeTexts();
    SetSeamlessText();
    if (!g_keepStatusText) SetStatusText("Ready");
    m_script.DisableButtons();
    g_scriptList->setEnabled(true);
    // An untitled style: Save asks for a name and never overwrites the style
    // that was open before.
    m_styles.Reset();
    g_scriptList->clear();
    m_viewController.FitCanvas(false);

    SetSeamlessFlag(0, g_defaultSeamless);
    g_randomGenerator = 1;
    Render({.force = true});
    UpdateData(false);
    ShowEffectPanel("Blank");
    g_modified = 0;
    EnableBlockedCommands();
    m_script.ShowTreeTop();
}

void CMainDlg::OnAutoGenerate(bool fromMenu) {
    if (fromMenu) m_autoGenerateCheck->setChecked(!m_autoGenerateCheck->isChecked());
    const bool on = m_autoGenerateCheck->isChecked();
    SetMenuChecked(cmd::AutoGenerate, on);
    g_config.autoGenerate = on ? 1 : 0;
    // Nothing rendered while the setting was off, so the cached image may be
    // older than the committed entries: an incremental run needs it rebuilt.
    if (on && g_fullRender == 0) ScriptRebuildCache();
    GenerateImage();
}

void CMainDlg::OnGenerate() { Render({.force = true, .full = 1}); }

void CMainDlg::OnCopyImage() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !g_image) return;
    const platform::WaitCursor wait;
    QImage picture(g_canvasWidth, g_canvasHeight, QImage::Format_RGB32);
    for (int y = 0; y < g_canvasHeight; ++y) {
        const uint8_t* src = g_image + static_cast<size_t>(y) * static_cast<size_t>(g_imageStride);
        auto* dst = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < g_canvasWidth; ++x, src += 4) dst[x] = qRgb(src[2], src[1], src[0]);
    }
    clipboard->setImage(picture);
    SetStatusText("Image is copied to clipboard.");
}
