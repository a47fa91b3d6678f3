/*
 * Turns SIGTERM and SIGHUP into an orderly exit of the main window. The handler only writes a byte
 * into a socket pair, and a QSocketNotifier on the event loop wakes OnSignal. OnSignal marks the
 * request and calls TryToExit. TryToExit exits once the main window is the active modal widget at
 * the expected loop level. Otherwise it rejects or closes what is open over the window and looks
 * again every 50 ms.
 */
#include "termination.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>

#include "mainwindow.h"

namespace {

// How often a request that cannot be served yet looks again.
constexpr int kRetryMs = 50;

// -1 whenever no socket pair is set, so a signal then writes nothing.
volatile sig_atomic_t g_signalFd = -1;

extern "C" void OnTerminationSignal(int) {
    // errno is restored so the interrupted code sees its own value; a full non-blocking socket
    // drops the byte, but one already waiting still wakes the notifier.
    const int saved = errno;
    const char byte = 1;
    if (g_signalFd >= 0) (void)!::write(g_signalFd, &byte, 1);
    errno = saved;
}

}  // namespace

CTerminationSignals::CTerminationSignals() {
    // The level the window's loop is expected at: made at level 0, it is 1, and a nested modal
    // loop at 2 makes the exit wait.
    m_windowLevel = QThread::currentThread()->loopLevel() + 1;
    m_retry.setInterval(kRetryMs);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { TryToExit(); });
    // Without the pair no handler is installed, and the destructor then restores nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_fds) != 0) {
        m_fds[0] = m_fds[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnSignal(); });
    g_signalFd = m_fds[1];
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_oldTerm);
    ::sigaction(SIGHUP, &action, &m_oldHup);
}

CTerminationSignals::~CTerminationSignals() {
    if (m_fds[0] < 0) return;
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    ::sigaction(SIGHUP, &m_oldHup, nullptr);
    g_signalFd = -1;
    delete m_notifier;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void CTerminationSignals::OnSignal() {
    char bytes[64];
    // Draining until the read fails folds several signals into one request.
    while (::read(m_fds[0], bytes, sizeof bytes) > 0) {
    }
    m_requested = true;
    TryToExit();
}

void CTerminationSignals::TryToExit() {
    if (!m_requested) return;
    if (g_mainWnd && g_mainWnd->IsEnded()) return;  // it is closing already
    QWidget* top = QApplication::activeModalWidget();
    if (g_mainWnd && top == g_mainWnd && QThread::currentThread()->loopLevel() == m_windowLevel) {
        g_mainWnd->ExitWithoutQuestions();
        return;
    }
    // Not yet up, or something runs over it: what is open over it is
    // cancelled, and the request looks again once that has returned.
    if (g_mainWnd && top && top != g_mainWnd) {
        if (auto* dialog = qobject_cast<QDialog*>(top)) dialog->reject();
        else top->close();
    }
    // Also covers a window not created yet.
    m_retry.start();
}
