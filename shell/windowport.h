// What the features and the engine's host need of the main window, and all
// they see of it. The main window (CMainDlg) implements it; a feature takes
// the port in its constructor and never includes the window's header.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "host.h"

class QProgressBar;
class QWidget;
namespace platform {
class CDialogBase;
}

// The features' parts that the engine's host (shellhost.h) reaches. The
// feature that has a part fills it when it is made and empties it when it
// goes; in a profile without that feature the part stays empty and the host
// does nothing with it.
struct HostParts {
    // The script list's progress bar.
    QProgressBar* progressBar = nullptr;
    // The view: shows g_viewBits at once.
    std::function<void()> presentView;
    // The video recorder, while it records: one frame of the render pass,
    // false when it was not written.
    std::function<bool(const uint8_t* data, size_t bytes)> writeVideoFrame;
    // Image export: one numbered file of instant saving.
    std::function<void(const uint8_t* plane, int width, int height, const std::string& path, ImageFileType type)>
        saveImageFile;
};

class WindowPort {
public:
    // The main window: the parent of message boxes and dialogs, the owner of
    // data exchange (UpdateData, ExchangeGuard) and of the window title.
    virtual platform::CDialogBase& Window() = 0;
    // The client area below the menu: the controls' parent (dialog units).
    virtual QWidget* Client() = 0;

    // The status bar's first part.
    virtual void SetStatusText(const QString& text) = 0;
    virtual QString StatusText() const = 0;
    // Menu items and accelerators by command id (no item: nothing happens).
    virtual void SetMenuChecked(int id, bool checked) = 0;
    virtual void EnableMenuItem(int id, bool enabled) = 0;
    // Merge and Batch Processing again, once nothing is pending.
    virtual void EnableBlockedCommands() = 0;
    // While a video records, the commands that would give the canvas another
    // size or style (New, Open, Merge, Batch Processing, the recent files,
    // Resample) are grey and do nothing, whatever enables them meanwhile.
    virtual void LockCanvasCommands(bool locked) = 0;
    // The Recent Files popup from the recent-files list of g_config.
    virtual void RebuildRecentFilesMenu() = 0;
    // Redraws the whole window at once.
    virtual void RepaintWindow() = 0;

    // The image store was made again (a new size or buffer count): every
    // feature's canvas hook, then the exchanged texts.
    virtual void ReplaceCanvas() = 0;
    // The script was replaced from entry `first` on (0: a new style, after
    // New or Open; the old committed count: the entries a Merge appended).
    // Every feature's script hook, then the window's texts (the title for a
    // new style, the exchanged texts), the Blank panel and the blocked
    // commands again. The render and the modified flag stay the caller's.
    virtual void ReplaceScript(int32_t first) = 0;

    // Options' OK: the settings record may have changed. Every feature's
    // settings hook.
    virtual void SettingsChanged() = 0;

    // The save question before a new style replaces the current one: every
    // feature's AskToSave; false when the command is to stop.
    virtual bool AskToSave() = 0;

    // What the engine's host reaches in the features.
    virtual HostParts& ForHost() = 0;

    // The exit path, as File > Exit, Esc and the close box take it.
    virtual void Exit() = 0;

protected:
    ~WindowPort() = default;
};
