// The engine's host in the program: message boxes over the main window, its
// progress bar and status text, the wait cursor, the view, and instant
// saving's writer.
#pragma once

#include <QPointer>

#include "host.h"

#include "messagebox.h"

class CViewWidget;
class WindowPort;

// The message box icon of an engine icon.
platform::MsgIcon ToPlatformIcon(HostIcon icon);

class CShellHost : public EngineHost {
public:
    explicit CShellHost(WindowPort& port) : m_port(port) {}

    int MessageBox(const std::string& text, const std::string& caption, HostIcon icon) override;
    void SetProgressRange(int lo, int hi) override;
    void SetProgressPos(int pos) override;
    std::string StatusText() override;
    void SetStatusText(const std::string& text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    // The Auto Generate setting of g_config.
    bool AutoGenerate() override;
    // Instant saving through the image writer.
    void SaveImageFile(const uint8_t* plane, int width, int height, const std::string& path,
                       ImageFileType format) override;
    void PresentView() override;
    // A recorded frame, to the video recorder.
    bool WriteVideoFrame(const uint8_t* data, size_t bytes, int sampleIndex) override;

private:
    WindowPort& m_port;
    QPointer<CViewWidget> m_view;  // the view in the window's client area
};
