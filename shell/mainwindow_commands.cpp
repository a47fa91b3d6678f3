// The main window's command dispatch: every menu item, accelerator and
// button by its id, through the rows of the profile's features, then the
// window's own (Exit). Ids without a row do nothing.
#include "mainwindow.h"

namespace {

const CommandRow<CMainDlg> kCommands[] = {
    {cmd::Exit, [](CMainDlg& d) { d.OnCancel(); }},
};

}  // namespace

void CMainDlg::OnCommand(int id) {
    if (IsEnded() || CommandLocked(id)) return;
    platform::RunHandler([this, id] {
        for (const std::unique_ptr<Feature>& f : m_features)
            if (f->RunCommand(id)) return;
        RunCommandRow(kCommands, *this, id);
    });
}

std::exception_ptr CMainDlg::TakeError() {
    std::exception_ptr error = m_error;
    m_error = nullptr;
    return error;
}
