// The engine's host in the program: message boxes over the main window, the
// status text, the wait cursor and the Auto Generate setting; the progress
// bar, the view, the video recorder and instant saving's writer are the
// features' parts that the window port hands on (HostParts).
#pragma once

#include "host.h"

class WindowPort;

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
    // Instant saving, through image export.
    void SaveImageFile(const uint8_t* plane, int width, int height, const std::string& path,
                       ImageFileType format) override;
    void PresentView() override;
    // A recorded frame, to the video recorder that records (none: nothing to do).
    bool WriteVideoFrame(const uint8_t* data, size_t bytes, int sampleIndex) override;

private:
    WindowPort& m_port;
};
