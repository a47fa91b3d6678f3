#include "instance.h"

#include <pwd.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace {
const QByteArray kCloseRequest = "close\n";
const QByteArray kClosing = "closing\n";
const QByteArray kRefused = "refused\n";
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

CInstanceServer::CInstanceServer(std::function<bool()> onCloseRequest, QObject* parent)
    : QObject(parent), m_onCloseRequest(std::move(onCloseRequest)) {
    connect(&m_server, &QLocalServer::newConnection, this, [this] { OnConnection(); });
}

bool CInstanceServer::Listen(const QString& name) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server.listen(name)) return true;
    // A socket left by a copy that died: nobody answered, so take it over.
    QLocalServer::removeServer(name);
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
            // A second request while the save question is open is refused.
            bool closed = false;
            if (!m_busy) {
                m_busy = true;
                closed = m_onCloseRequest();
                m_busy = false;
            }
            // On closing the socket stays open until this process ends, so
            // the new copy waits for the window to be gone.
            socket->write(closed ? kClosing : kRefused);
            socket->flush();
            if (!closed) socket->disconnectFromServer();
        });
    }
}
