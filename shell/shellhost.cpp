#include "shellhost.h"

#include <QListWidget>
#include <QProgressBar>

#include "config.h"
#include "imageexport.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "system.h"

namespace {
platform::MsgIcon ToPlatform(HostIcon icon) {
    switch (icon) {
        case HostIcon::Exclamation: return platform::MsgIcon::Exclamation;
        case HostIcon::Stop: return platform::MsgIcon::Stop;
        case HostIcon::Information: return platform::MsgIcon::Information;
        case HostIcon::Question: return platform::MsgIcon::Question;
        case HostIcon::None: break;
    }
    return platform::MsgIcon::None;
}
}  // namespace

int CShellHost::MessageBox(const std::string& text, const std::string& caption, HostIcon icon) {
    return platform::MessageBox(g_mainWnd, QString::fromStdString(text), QString::fromStdString(caption),
                                ToPlatform(icon));
}

void CShellHost::SetProgressRange(int lo, int hi) {
    if (g_progressBar) g_progressBar->setRange(lo, hi > lo ? hi : lo);
}

void CShellHost::SetProgressPos(int pos) {
    if (!g_progressBar) return;
    // A position past the range shows the bar full, as the control does.
    g_progressBar->setValue(std::clamp(pos, g_progressBar->minimum(), g_progressBar->maximum()));
}

std::string CShellHost::StatusText() { return g_mainWnd ? g_mainWnd->StatusText().toStdString() : std::string(); }

void CShellHost::SetStatusText(const std::string& text) {
    if (g_mainWnd) g_mainWnd->SetStatusText(QString::fromStdString(text));
}

void CShellHost::BeginWaitCursor() { platform::BeginWaitCursor(); }

void CShellHost::EndWaitCursor() { platform::EndWaitCursor(); }

bool CShellHost::AutoGenerate() { return g_config.autoGenerate == 1; }

void CShellHost::SaveImageFile(const uint8_t* plane, int width, int height, const std::string& path,
                               ImageFileType format) {
    InstantSaveImage(plane, width, height, path, format);
}

void CShellHost::PresentView() {
    if (g_mainWnd && g_mainWnd->View().View()) g_mainWnd->View().View()->Present();
}
