// The application object: one running copy, the command line, the splash
// window and the main window run modally. When the main window closes the
// program ends.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "instance.h"

// How long a new copy waits for the running one to close (its user may be
// answering the save question).
constexpr int kHandOverTimeoutMs = 60000;

struct CommandLine {
    QString file;             // the first argument that is no switch
    bool showSplash = true;   // false with -nosplash
};
CommandLine ParseCommandLine(const QStringList& arguments);
// g_commandLineFile for the command line's file: the absolute path (from the
// current folder) in its long form; empty when no file is named or a part of
// its path does not exist.
std::string CommandLineStyleFile(const QString& file);

// The running copy's answer to a new copy's close request: the exit path, as
// the user's Exit. True when the main window has closed.
bool CloseForNewCopy();
// Whether a close request can be served now: the main window runs its modal
// loop and no box or dialog of its own is open over it.
bool MainWindowServesRequests();

class CMainDlg;

// The main window's working life, as the program runs it: modal, blocking
// none of the program's windows that live on their own, with the splash
// window's filter over every input. Returns once the window has closed.
void RunMainWindow(CMainDlg& window);

class CMainApp : public QObject {
public:
    CMainApp();
    ~CMainApp() override;

    // Makes the program's resources available (the program and tests).
    static void InitResources();
    // Registers the main window class: the instance server's name.
    bool InitApplication();
    // The start-up sequence; always false (the program then ends).
    bool InitInstance(const QStringList& arguments);

private:
    QString m_serverName;
    CInstanceLock m_lock;  // held until the program ends
    std::unique_ptr<CInstanceServer> m_server;
};
