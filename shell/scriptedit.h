// Script editing pieces that other commands of the main window share: the
// warning shown while an effect waits for Add or Cancel, and the end of a
// script-row drag, which arrives through the main window's mouse handlers.
#pragma once

#include "dialog.h"

class CMainDlg;
class QMouseEvent;

// 'Press "Add" or "Cancel" button before', with its picture and OK.
class CAddPendingWarningDlg : public platform::CDialogBase {
public:
    explicit CAddPendingWarningDlg(QWidget* parent = nullptr);
};

// For the commands that must not run while an effect is pending (Merge,
// Batch Processing, Resample): when one is, sounds the exclamation beep,
// shows the warning modally and returns true; the command then does nothing.
bool RefuseWhileAdding(QWidget* parent);

// Moves the drag image of a script-row drag with the cursor and keeps the
// window under it with the cursor's position there. False when no drag runs.
bool ScriptDragMoved(CMainDlg& dlg, const QMouseEvent& event);
// Ends a script-row drag (capture, drag image) and drops the row when the
// cursor is over the script list. False when no drag runs.
bool ScriptDragEnded(CMainDlg& dlg);
