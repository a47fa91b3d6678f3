// Style files in the main window: Open (from the open dialog, a recent file
// or the command line), Merge, Save, Save As and the save question.
//
// The file is read and checked whole (stylefile.h) before the current style
// is touched, so every refusal leaves the script, the image store and the
// settings of the style as they were.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "feature.h"

// With a hook installed, the dialog is not shown: the hook returns the chosen
// path, or an empty string for Cancel. The argument is the initial folder
// (Open, Merge) or the proposed path (Save As).
using StyleFileDialogHook = std::function<QString(const QString&)>;
void SetOpenStyleDialogHook(StyleFileDialogHook hook);
void SetSaveStyleDialogHook(StyleFileDialogHook hook);

// Where Open takes its file from.
struct StyleSource {
    enum class From { Dialog, Recent, Path };
    From from = From::Dialog;
    int recent = 0;    // 1 .. 5 for a recent file
    std::string path;  // a file named on the command line

    static StyleSource Dialog() { return {}; }
    static StyleSource Recent(int k) { return {From::Recent, k, {}}; }
    static StyleSource Path(std::string p) { return {From::Path, 0, std::move(p)}; }
};

class CStyleFileController : public Feature {
public:
    explicit CStyleFileController(WindowPort& port);

    // Open, Merge, Save, Save As and the recent files.
    bool RunCommand(int id) override;
    // The command line's file, once the window is complete.
    void Started() override;
    // The exit path's save question, where the profile asks it.
    bool MayExit() override;

    // Open (merge false) or Merge the style from the source. A command-line
    // file goes to the head of the recent files first.
    void OpenStyle(const StyleSource& source, bool merge);
    // False when the style was not written (no name given, or the write
    // failed): a command that saves first then stops.
    bool Save();
    bool SaveAs();
    // The save question of a modified style that has entries. True when the
    // command may go on: No, or Yes and the style was saved.
    bool AskToSave() override;

private:
    WindowPort& m_port;
};
