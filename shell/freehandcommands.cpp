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
        if (CFreehandLayerDlg* panel = g_freehandShown) panel->RebuildView();
    });
}

CFreehandCommands::~CFreehandCommands() { SetGridChangedHook({}); }

bool CFreehandCommands::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CFreehandCommands::OnUndo() {
    if (CFreehandLayerDlg* panel = g_freehandShown) panel->FreehandUndo();
}

void CFreehandCommands::OnRedo() {
    if (CFreehandLayerDlg* panel = g_freehandShown) panel->FreehandRedo();
}

void CFreehandCommands::CanvasReplaced() {
    if (CFreehandLayerDlg* panel = g_freehandShown) panel->Reload();
}
