#include "shellhost.h"

#include <QProgressBar>

#include "config.h"
#include "dialog.h"
#include "imageexport.h"
#include "messagebox.h"
#include "scriptlist.h"
#include "system.h"
#include "video.h"
#include "viewcontroller.h"
#include "windowport.h"

platform::MsgIcon ToPlatformIcon(HostIcon icon) {
    switch (icon) {
        case HostIcon::Exclamation: return platform::MsgIcon::Exclamation;
        case HostIcon::Stop: return platform::MsgIcon::Stop;
        case HostIcon::Information: return platform::MsgIcon::Information;
        case HostIcon::Question: return platform::MsgIcon::Question;
        case HostIcon::None: break;
    }
    return platform::MsgIcon::None;
}

int CShellHost::MessageBox(const std::string& text, const std::string& caption, HostIcon icon) {
    return platform::MessageBox(&m_port.Window(), QString::fromStdString(text), QString::fromStdString(caption),
                                ToPlatformIcon(icon));
}

void CShellHost::SetProgressRange(int lo, int hi) {
    if (g_progressBar) g_progressBar->setRange(lo, hi > lo ? hi : lo);
}

void CShellHost::SetProgressPos(int pos) {
    if (!g_progressBar) return;
    // A position past the range shows the bar full, as the control does.
    g_progressBar->setValue(std::clamp(pos, g_progressBar->minimum(), g_progressBar->maximum()));
}

std::string CShellHost::StatusText() { return m_port.StatusText().toStdString(); }

void CShellHost::SetStatusText(const std::string& text) { m_port.SetStatusText(QString::fromStdString(text)); }

void CShellHost::BeginWaitCursor() { platform::BeginWaitCursor(); }

void CShellHost::EndWaitCursor() { platform::EndWaitCursor(); }

bool CShellHost::AutoGenerate() { return g_config.autoGenerate == 1; }

void CShellHost::SaveImageFile(const uint8_t* plane, int width, int height, const std::string& path,
                               ImageFileType format) {
    InstantSaveImage(&m_port, plane, width, height, path, format);
}

bool CShellHost::WriteVideoFrame(const uint8_t* data, size_t bytes, int sampleIndex) {
    return RecordVideoFrame(data, bytes);
}

void CShellHost::PresentView() {
    if (!m_view) m_view = m_port.Client()->findChild<CViewWidget*>("view");
    if (m_view) m_view->Present();
}
