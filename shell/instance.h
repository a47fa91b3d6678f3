// One running copy per user. The running copy listens on a local socket
// named after the main window class and the user; a new copy asks it to
// close (as if its user chose Exit) and waits, bounded, until it has gone.
// If the running copy's user cancels the save question, the new copy exits.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>

constexpr const char* kMainWindowClass = "MyVelmoraClassName";

// "MyVelmoraClassName-<user>".
QString InstanceServerName();

enum class HandOver {
    NoneRunning,  // no copy answered: start
    Closed,       // the running copy has closed: start
    Refused,      // the running copy stays (its user cancelled): exit
    TimedOut,     // no answer within the bound: exit
};

// Asks the copy listening on name to close and waits at most timeoutMs for
// it to go.
HandOver CloseRunningCopy(const QString& name, int timeoutMs);

// The running copy's side. onCloseRequest runs the exit path and returns
// whether the window has closed.
class CInstanceServer : public QObject {
public:
    explicit CInstanceServer(std::function<bool()> onCloseRequest, QObject* parent = nullptr);
    bool Listen(const QString& name);
    void Close();

private:
    void OnConnection();

    QLocalServer m_server;
    std::function<bool()> m_onCloseRequest;
    bool m_busy = false;
};
