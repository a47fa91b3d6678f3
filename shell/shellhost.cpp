/*
 * Forwards the engine's host calls to the main window through the window port. Message boxes, the
 * status text and the wait cursor go straight to the port or the platform, and Auto Generate is
 * read from g_config. The progress bar, image saving, the view and the video recorder are parts
 * that ForHost() hands on; when a part is missing, its call does nothing.
 */
#include "shellhost.h"

#include <QProgressBar>
#include <algorithm>

#include "config.h"
#include "dialog.h"
#include "hosticon.h"
#include "messagebox.h"
#include "system.h"
#include "windowport.h"

int CShellHost::MessageBox(const std::string& text, const std::string& caption, HostIcon icon) {
    return platform::MessageBox(&m_port.Window(), QString::fromStdString(text), QString::fromStdString(caption),
                                ToPlatformIcon(icon));
}

void CShellHost::SetProgressRange(int lo, int hi) {
    // An upper bound below the lower one is raised to it: SetProgressRange(10, 5) sets the range
    // 10..10.
    if (QProgressBar* bar = m_port.ForHost().progressBar) bar->setRange(lo, hi > lo ? hi : lo);
}

void CShellHost::SetProgressPos(int pos) {
    QProgressBar* bar = m_port.ForHost().progressBar;
    if (!bar) return;
    // A position past the range shows the bar full, as the control does.
    bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
}

std::string CShellHost::StatusText() { return m_port.StatusText().toStdString(); }

void CShellHost::SetStatusText(const std::string& text) { m_port.SetStatusText(QString::fromStdString(text)); }

void CShellHost::BeginWaitCursor() { platform::BeginWaitCursor(); }

void CShellHost::EndWaitCursor() { platform::EndWaitCursor(); }

// Only the stored value 1 counts as on.
bool CShellHost::AutoGenerate() { return g_config.autoGenerate == 1; }

// The parts are called through copies: a part may empty itself while it runs
// (a recorder that fails stops).
void CShellHost::SaveImageFile(const uint8_t* plane, int width, int height, const std::string& path,
                               ImageFileType format) {
    if (const auto save = m_port.ForHost().saveImageFile) save(plane, width, height, path, format);
}

bool CShellHost::WriteVideoFrame(const uint8_t* data, size_t bytes, int sampleIndex) {
    const auto write = m_port.ForHost().writeVideoFrame;
    // With no recorder, the frame counts as written, so recording goes on.
    return write ? write(data, bytes) : true;
}

void CShellHost::PresentView() {
    if (const auto present = m_port.ForHost().presentView) present();
}
