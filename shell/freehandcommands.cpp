#include "freehandcommands.h"

#include "commands.h"
#include "freehandpanel.h"
#include "options.h"

namespace {

const CommandRow<CFreehandCommands> kCommands[] = {
    {cmd::Undo, [](CFreehandCommands& f) { f.OnUndo(); }},
    {cmd::Redo, [](CFreehandCommands& f) { f.OnRedo(); }},
};

}  // namespace

CFreehandCommands::CFreehandCommands(WindowPort&) {
    SetGridChangedHook([] {
        if (g_freehandShown == 1)
            if (CFreehandLayerDlg* panel = ShownFreehandPanel()) panel->RebuildView();
    });
}

CFreehandCommands::~CFreehandCommands() { SetGridChangedHook({}); }

bool CFreehandCommands::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CFreehandCommands::OnUndo() {
    if (g_freehandShown == 1)
        if (CFreehandLayerDlg* panel = ShownFreehandPanel()) panel->FreehandUndo();
}

void CFreehandCommands::OnRedo() {
    if (g_freehandShown == 1)
        if (CFreehandLayerDlg* panel = ShownFreehandPanel()) panel->FreehandRedo();
}

void CFreehandCommands::CanvasReplaced() {
    if (g_freehandShown == 1)
        if (CFreehandLayerDlg* panel = ShownFreehandPanel()) panel->Reload();
}
