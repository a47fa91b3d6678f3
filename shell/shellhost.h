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
    // The script list's check box of row index, where the row exists.
    bool EntrySeamless(int index) override;
    void PresentView() override;
};
