// A feature of the main window: the controls, commands and state of one part
// of the program (the script list, the view, style files, image export, a
// dialog, a preview, ...), in one file pair shell/<feature>.{h,cpp}.
//
// The main window makes the features its profile lists, in that order, and
// knows them only through this interface; a feature knows the window only
// through its port (windowport.h) and includes no other feature's header.
//
// Adding a feature:
//   - a class deriving from Feature in shell/<feature>.{h,cpp}, whose
//     constructor takes the WindowPort& and places its controls in
//     port.Client() (platform::PlaceControl and the like: dialog units,
//     objectName "id<N>"), connecting user-driven signals through
//     platform::RunHandler;
//   - its commands (menu items, keys and buttons, a button's command being
//     its control id) as a table of CommandRow<CMyFeature> rows, and
//       bool RunCommand(int id) override { return RunCommandRow(kCommands, *this, id); }
//   - the hooks below that it needs;
//   - one line MakeFeature<CMyFeature> in the feature list of every profile
//     that has it (shell/profiles.cpp). A profile without it has none of its
//     controls or commands.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

class QMouseEvent;
class WindowPort;

class Feature {
public:
    virtual ~Feature() = default;

    // Runs the command with this id and returns true, when the feature has it.
    virtual bool RunCommand(int id) { return false; }

    // Start-up, once the settings are read and the image store stands; the
    // panels do not exist yet.
    virtual void Start() {}
    // Start-up, once the window is complete with its panels.
    virtual void Started() {}
    // The image store was made again at a new size or buffer count.
    virtual void CanvasReplaced() {}
    // The script was replaced from entry `first` on (0: a new style).
    virtual void ScriptReplaced(int32_t first) {}
    // Options' OK: the settings record may have changed (the grid, ...).
    virtual void SettingsChanged() {}
    // Data exchange of the window: save takes the controls' values into the
    // state, otherwise the controls show it.
    virtual void Exchange(bool save) {}
    // A press, move or release of the mouse over the client area (client
    // coordinates); true when the feature consumed it. The features see it
    // from the last one listed to the first, as controls lie over each other.
    virtual bool ClientMouse(const QMouseEvent& event) { return false; }
    // The exit path's question; false keeps the program and its state.
    virtual bool MayExit() { return true; }
    // The save question before a new style replaces this one (New); false
    // keeps the style.
    virtual bool AskToSave() { return true; }
    // The exit path, after its question: release what the feature holds.
    virtual void Release() {}
};

// A row of a feature's command table.
template <class F>
struct CommandRow {
    int id;
    void (*run)(F& feature);
};

template <class F>
bool RunCommandRow(std::span<const CommandRow<F>> rows, F& feature, int id) {
    for (const CommandRow<F>& row : rows)
        if (row.id == id) {
            row.run(feature);
            return true;
        }
    return false;
}
template <class F, size_t N>
bool RunCommandRow(const CommandRow<F> (&rows)[N], F& feature, int id) {
    return RunCommandRow(std::span<const CommandRow<F>>(rows), feature, id);
}

// An entry of a profile's feature list.
using FeatureFactory = std::unique_ptr<Feature> (*)(WindowPort& port);
template <class F>
std::unique_ptr<Feature> MakeFeature(WindowPort& port) {
    return std::make_unique<F>(port);
}
