// The main window's side of the freehand layer editor: Undo (Ctrl+Z) and
// Redo (Ctrl+Y) reach the editor while it is shown, a canvas replaced under
// the shown editor (a Resample) reloads it on the new record, and the
// Options dialog's OK redraws its grid from the new spacings.
#pragma once

#include "feature.h"

class CFreehandCommands : public Feature {
public:
    explicit CFreehandCommands(WindowPort&) {}
    bool RunCommand(int id) override;
    void CanvasReplaced() override;
    // Options' OK: the grid from the new spacings.
    void SettingsChanged() override;

    void OnUndo();
    void OnRedo();
};
