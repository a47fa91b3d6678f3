#include "instance.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>

namespace {
const QByteArray kCloseRequest = "close\n";
const QByteArray kClosing = "closing\n";
const QByteArray kRefused = "refused\n";

// How often a waiting close request asks again whether it can be served,
// and how often a new copy asks again for a name another copy holds.
constexpr int kServeRetryMs = 100;
constexpr int kClaimRetryMs = 20;
}  // namespace

QString InstanceServerName() {
    QString user;
    if (const passwd* pw = getpwuid(getuid())) user = QString::fromLocal8Bit(pw->pw_name);
    if (user.isEmpty()) user = QString::number(getuid());
    return QString("%1-%2").arg(kMainWindowClass, user);
}

HandOver CloseRunningCopy(const QString& name, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(2000)) return HandOver::NoneRunning;
    socket.write(kCloseRequest);
    socket.flush();
    const QDeadlineTimer deadline(timeoutMs);
    // The answer comes once the running copy's exit path has decided.
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            // Gone without a word: it has closed.
            return socket.state() == QLocalSocket::UnconnectedState ? HandOver::Closed : HandOver::TimedOut;
        }
        answer += socket.readAll();
    }
    if (answer.startsWith(kRefused)) return HandOver::Refused;
    // Closing: wait until the process has gone and its socket with it.
    if (socket.state() != QLocalSocket::UnconnectedState &&
        !socket.waitForDisconnected(int(deadline.remainingTime())))
        return HandOver::TimedOut;
    return HandOver::Closed;
}

QString InstanceSocketPath(const QString& name) {
    // Where the local server puts the socket of a name without a folder.
    return name.startsWith('/') ? name : QDir::cleanPath(QDir::tempPath()) + "/" + name;
}

QString InstanceLockPath(const QString& name) { return InstanceSocketPath(name) + ".lock"; }

CInstanceLock::~CInstanceLock() {
    if (m_fd >= 0) ::close(m_fd);
}

CInstanceLock::Result CInstanceLock::TryLock(const QString& name) {
    if (m_fd >= 0) return Result::Taken;
    const QByteArray path = QFile::encodeName(InstanceLockPath(name));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::Unavailable;
    // A lock file of another user could be held by that user for ever.
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result::Unavailable;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::Busy : Result::Unavailable;
    }
    m_fd = fd;
    return Result::Taken;
}

Claim ClaimInstance(const QString& name, CInstanceLock& lock, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        switch (CloseRunningCopy(name, int(deadline.remainingTime()))) {
            case HandOver::Refused: return Claim::Refused;
            case HandOver::TimedOut: return Claim::TimedOut;
            case HandOver::NoneRunning:
            case HandOver::Closed: break;
        }
        // Nobody listens now. The name is free unless a copy holds it that
        // is starting (it listens soon) or ending (it lets go soon).
        switch (lock.TryLock(name)) {
            case CInstanceLock::Result::Taken: return Claim::Holder;
            case CInstanceLock::Result::Unavailable: return Claim::Unlocked;
            case CInstanceLock::Result::Busy: break;
        }
        if (deadline.hasExpired()) return Claim::TimedOut;
        QThread::msleep(kClaimRetryMs);
    }
}

CInstanceServer::CInstanceServer(std::function<bool()> onCloseRequest, std::function<bool()> canServe,
                                 QObject* parent)
    : QObject(parent), m_onCloseRequest(std::move(onCloseRequest)), m_canServe(std::move(canServe)) {
    connect(&m_server, &QLocalServer::newConnection, this, [this] { OnConnection(); });
    m_retry.setInterval(kServeRetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] { ServeWaiting(); });
}

bool CInstanceServer::Listen(const QString& name) {
    // The server would put its socket in place of one that is there, so a
    // socket is looked at first: a live copy's stays, one that a copy that
    // died left behind (nothing answers on it) is removed.
    struct stat st{};
    if (::lstat(QFile::encodeName(InstanceSocketPath(name)).constData(), &st) == 0) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(1000)) {
            probe.abort();
            return false;
        }
        QLocalServer::removeServer(name);
    }
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(name);
}

void CInstanceServer::Close() { m_server.close(); }

void CInstanceServer::OnConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) return;
            const QByteArray request = socket->readLine();
            if (request != kCloseRequest) {
                socket->disconnectFromServer();
                return;
            }
            m_waiting.append(socket);
            ServeWaiting();
        });
    }
}

void CInstanceServer::ServeWaiting() {
    // One request at a time: a request that arrives while the save question
    // of another is open waits for its answer.
    if (m_busy) return;
    while (!m_waiting.isEmpty()) {
        if (m_canServe && !m_canServe()) {
            m_retry.start();
            return;
        }
        const QPointer<QLocalSocket> socket = m_waiting.takeFirst();
        if (!socket || socket->state() != QLocalSocket::ConnectedState) continue;
        m_busy = true;
        const bool closed = m_onCloseRequest();
        m_busy = false;
        if (!socket) continue;
        // On closing the socket stays open until this process ends, so the
        // new copy waits for the window to be gone.
        socket->write(closed ? kClosing : kRefused);
        socket->flush();
        if (!closed) socket->disconnectFromServer();
    }
    m_retry.stop();
}
