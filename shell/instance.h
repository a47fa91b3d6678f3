// One running copy per user. The copy that holds the instance lock (a file
// beside the socket, locked for the process's life) listens on a local socket
// named after the main window class and the user; a new copy asks it to close
// (as if its user chose Exit), waits, bounded, until it has gone, and then
// takes the lock itself. Copies started at the same moment thus hand over to
// each other until one is left. If the running copy's user cancels the save
// question, the new copy exits.
#pragma once

#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QLocalSocket;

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

// The socket file of an instance name, and its lock file beside it.
QString InstanceSocketPath(const QString& name);
QString InstanceLockPath(const QString& name);

// The instance lock, held from TryLock until this object goes (the system
// lets go of it when the process ends in any way, so it is never stale).
class CInstanceLock {
public:
    enum class Result {
        Taken,       // this copy holds the name
        Busy,        // another copy holds it
        Unavailable  // the lock file cannot be used (not this user's, ...)
    };
    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;
    [[nodiscard]] Result TryLock(const QString& name);
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

enum class Claim {
    Holder,    // this copy holds the name: start and listen
    Unlocked,  // the lock cannot be used: start without listening
    Refused,   // a running copy stays: exit
    TimedOut,  // the name did not come free within the bound: exit
};

// A new copy's start: asks whichever copy listens to close, until none does
// and this copy has taken the lock. Waits at most timeoutMs in all.
Claim ClaimInstance(const QString& name, CInstanceLock& lock, int timeoutMs);

// The running copy's side. onCloseRequest runs the exit path and returns
// whether the window has closed. A request that arrives while canServe says
// no (the main window is not up yet, or a modal box is open) waits until it
// says yes; without canServe every request is served at once.
class CInstanceServer : public QObject {
public:
    explicit CInstanceServer(std::function<bool()> onCloseRequest, std::function<bool()> canServe = {},
                             QObject* parent = nullptr);
    // Listens on name. A socket left by a copy that died is taken over; one
    // that a live copy answers on is never removed (false then).
    bool Listen(const QString& name);
    void Close();

private:
    void OnConnection();
    void ServeWaiting();

    QLocalServer m_server;
    std::function<bool()> m_onCloseRequest;
    std::function<bool()> m_canServe;
    QList<QPointer<QLocalSocket>> m_waiting;  // close requests in arrival order
    QTimer m_retry;
    bool m_busy = false;
};
