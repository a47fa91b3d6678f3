// The warning of the commands that wait for a pending effect (Merge, Batch
// Processing, Resample): 'Press "Add" or "Cancel" button before', with its
// picture and OK.
#pragma once

#include "dialog.h"

class CAddPendingWarningDlg : public platform::CDialogBase {
public:
    explicit CAddPendingWarningDlg(QWidget* parent = nullptr);
};

// When an effect is pending: sounds the exclamation beep, shows the warning
// modally and returns true; the command then does nothing.
bool RefuseWhileAdding(QWidget* parent);
