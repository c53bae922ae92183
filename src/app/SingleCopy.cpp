#include "SingleCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QWindow>

#ifdef Q_OS_WIN
#include "ForegroundHandover.h"
#else
#include <unistd.h>
#endif

namespace {
// A running copy answers at once, unless its window is busy (loading, or ending a
// tool) for a while.
constexpr int connectWaitMs = 1000;
constexpr int answerWaitMs = 20000;
// Two starts at the same moment would both find no copy; the second waits here
// until the first listens.
constexpr int startLockWaitMs = 10000;

const QByteArray raiseRequest = "raise\n";
const QByteArray raisedReply = "raised\n";

QString lockFilePath() {
#ifdef Q_OS_WIN
    return QDir(QDir::tempPath()).filePath(SingleCopy::serverName().section(QLatin1Char('\\'), -1) +
                                           QStringLiteral(".lock"));
#else
    return SingleCopy::serverName() + QStringLiteral(".lock");
#endif
}

bool readLine(QLocalSocket &socket, QByteArray *line) {
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(answerWaitMs))
            return false;
    *line = socket.readLine();
    return true;
}
} // namespace

QString SingleCopy::serverName() {
#ifdef Q_OS_WIN
    // Pipe names are one namespace for the whole machine; the user's account names this one.
    QString user = qEnvironmentVariable("USERDOMAIN") + QLatin1Char('-') + qEnvironmentVariable("USERNAME");
    user.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QStringLiteral("tessaro-tools-") + user;
#else
    // The runtime directory is the user's alone and emptied at log-out; the user id
    // keeps the name apart where the temporary directory stands in for it.
    QString directory = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (directory.isEmpty() || !QDir(directory).exists())
        directory = QDir::tempPath();
    return QDir(directory).filePath(QStringLiteral("tessaro-tools-%1.socket").arg(::getuid()));
#endif
}

SingleCopy::SingleCopy(QObject *parent)
    : QObject(parent) {
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            answer(socket);
    });
}

SingleCopy::Claim SingleCopy::claim() {
    m_error.clear();
    // Held only from the look for a running copy until this one listens; the lock
    // of a start that crashed is taken over (its process is gone).
    QLockFile startLock(lockFilePath());
    const bool locked = startLock.tryLock(startLockWaitMs);
    const Claim found = askRunningCopy();
    if (found != Claim::First)
        return found;
    if (locked) {
        // Nobody answered on it, so a socket left there belongs to a copy that crashed.
        QLocalServer::removeServer(serverName());
    }
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(serverName()))
        m_error = m_server.errorString();
    return Claim::First;
}

SingleCopy::Claim SingleCopy::askRunningCopy() {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(connectWaitMs))
        return Claim::First;
    // The running copy first says who it is: on Windows the right to come to the
    // front, which this start got from the user, is passed on to it before it tries.
    QByteArray greeting;
    if (!readLine(socket, &greeting))
        return Claim::Unanswered;
#ifdef Q_OS_WIN
    letProcessTakeForeground(greeting.trimmed().toULong());
#endif
    socket.write(raiseRequest);
    QByteArray reply;
    if (!socket.waitForBytesWritten(answerWaitMs) || !readLine(socket, &reply) || reply != raisedReply)
        return Claim::Unanswered;
    return Claim::Raised;
}

void SingleCopy::answer(QLocalSocket *socket) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        while (socket->canReadLine()) {
            if (socket->readLine() != raiseRequest)
                continue;
            emit raiseRequested();
            socket->write(raisedReply);
        }
    });
    socket->write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
}

void bringToFront(QWindow *window) {
    if (!window)
        return;
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}
