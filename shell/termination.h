// TERM and HUP (a session that logs out, a terminal that closes) end the
// program through the main window's exit path without its questions: a
// recording is completed, the folders and the settings are written, a
// modified style is not saved.
//
// The signal handler only writes a byte to a socket pair (all that a handler
// may safely do); the exit runs from the main window's own loop, once no
// command of it is running: a modal box or dialog open over the window is
// cancelled first, as Esc would cancel it, and a command that runs a loop of
// its own (a batch) is waited for.
#pragma once

#include <QObject>
#include <QTimer>
#include <signal.h>

class QSocketNotifier;

class CTerminationSignals : public QObject {
public:
    // Installs the handlers. Made outside every event loop, before the main
    // window runs.
    CTerminationSignals();
    // The handlers that were there before.
    ~CTerminationSignals() override;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

    // A signal has come.
    bool Requested() const { return m_requested; }

private:
    void OnSignal();
    void TryToExit();

    int m_fds[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_retry;
    int m_windowLevel = 1;  // the loop level of the main window's modal run
    bool m_requested = false;
    struct sigaction m_oldTerm = {};
    struct sigaction m_oldHup = {};
};
