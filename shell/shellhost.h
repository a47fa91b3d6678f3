// The engine's host in the program: message boxes over the main window, its
// progress bar and status text, the wait cursor, and the view.
#pragma once

#include "host.h"

class CShellHost : public EngineHost {
public:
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
};
