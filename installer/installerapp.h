// The installer's application object: it runs the installer's dialog as its
// main window, and the program ends when the dialog closes.
#pragma once

class CInstallerApp {
public:
    // Runs the dialog modally; returns false, so that the program ends then.
    bool InitInstance();
    // Makes the installer's icons known (a library's resources are not
    // registered by themselves).
    static void InitResources();
};

extern CInstallerApp theApp;
