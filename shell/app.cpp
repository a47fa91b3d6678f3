#include "app.h"

#include <QApplication>
#include <QFileInfo>

#include "longpath.h"
#include "mainwindow.h"
#include "programfiles.h"
#include "splash.h"
#include "termination.h"

static void InitShellResourcesOutsideNamespace() { Q_INIT_RESOURCE(resources); }

void CMainApp::InitResources() { InitShellResourcesOutsideNamespace(); }

std::string CommandLineStyleFile(const QString& file) {
    if (file.isEmpty()) return {};
    // Absolute, so that the recent files and the title hold a path that
    // works from any folder (and a file is listed once).
    return ExpandLongPath(QFileInfo(file).absoluteFilePath().toStdString());
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg.startsWith('-')) {
            const QString name = arg.mid(arg.startsWith("--") ? 2 : 1).toLower();
            if (name == "nosplash") line.showSplash = false;
            continue;
        }
        if (line.file.isEmpty()) line.file = arg;
    }
    return line;
}

bool CloseForNewCopy() {
    if (!g_mainWnd) return true;
    g_mainWnd->OnCancel();
    return g_mainWnd->IsEnded();
}

bool MainWindowServesRequests() {
    return g_mainWnd && !g_mainWnd->IsEnded() && g_mainWnd->isVisible() &&
           QApplication::activeModalWidget() == g_mainWnd;
}

namespace {
// The splash window sees every input first.
class SplashFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return CSplashWnd::FilterAppMessage(watched, event);
    }
};
}  // namespace

void RunMainWindow(CMainDlg& window) {
    SplashFilter filter;
    qApp->installEventFilter(&filter);
    window.SetBlocksOtherWindows(false);
    window.DoModal();
    qApp->removeEventFilter(&filter);
}

CMainApp::CMainApp() = default;
CMainApp::~CMainApp() = default;

bool CMainApp::InitApplication() {
    InitResources();
    m_serverName = InstanceServerName();
    return true;
}

bool CMainApp::InitInstance(const QStringList& arguments) {
    // From here on TERM and HUP end the program through its exit path.
    CTerminationSignals termination;
    // A running copy closes first, through its own exit path; then this copy
    // holds the name, and only the holder listens.
    const Claim claim = ClaimInstance(m_serverName, m_lock, kHandOverTimeoutMs);
    if (claim == Claim::Refused || claim == Claim::TimedOut) return false;
    m_server = std::make_unique<CInstanceServer>(CloseForNewCopy, MainWindowServesRequests);
    if (claim == Claim::Holder) m_server->Listen(m_serverName);

    const CommandLine line = ParseCommandLine(arguments);
    g_commandLineFile = CommandLineStyleFile(line.file);
    CSplashWnd::EnableSplash(line.showSplash);

    {
        CMainDlg dialog;
        RunMainWindow(dialog);
    }
    m_server.reset();
    return false;
}
