/*
 * Routes the main window's Undo and Redo commands, and its canvas-replaced and settings-changed
 * notices, to the freehand panel held in g_freehandShown. Each handler does nothing while that
 * pointer is null.
 */
#include "freehandcommands.h"

#include "commands.h"
#include "freehandpanel.h"

namespace {

const CommandRow<CFreehandCommands> kCommands[] = {
    {cmd::Undo, [](CFreehandCommands& f) { f.OnUndo(); }},
    {cmd::Redo, [](CFreehandCommands& f) { f.OnRedo(); }},
};

}  // namespace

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

void CFreehandCommands::SettingsChanged() {
    if (CFreehandLayerDlg* panel = g_freehandShown) panel->RebuildView();
}
