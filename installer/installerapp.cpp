/*
 * Registers the installer's resources, then shows the dialog modally; returning false lets the
 * program end once it closes.
 */
#include "installerapp.h"

#include <QtGlobal>

#include "installerdlg.h"

CInstallerApp theApp;

static void InitInstallerResourcesOutsideNamespace() { Q_INIT_RESOURCE(installer); }

void CInstallerApp::InitResources() { InitInstallerResourcesOutsideNamespace(); }

bool CInstallerApp::InitInstance() {
    InitResources();
    CInstallerDlg dialog;
    dialog.DoModal();
    return false;
}
