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
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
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

QString lockFilePath(const QString &serverName) {
#ifdef Q_OS_WIN
    return QDir(QDir::tempPath()).filePath(serverName.section(QLatin1Char('\\'), -1) + QStringLiteral(".lock"));
#else
    return serverName + QStringLiteral(".lock");
#endif
}

bool readLine(QLocalSocket &socket, QByteArray *line) {
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(answerWaitMs))
            return false;
    *line = socket.readLine();
    return true;
}
#ifndef Q_OS_WIN
// Another user who could write where the socket and its lock are could stop every
// start (a socket that answers, or one that never does), make it wait (a lock), or
// let two copies run (a file in the socket's place); so both live in a folder that
// only this user may enter.

// Why `path` may not hold them: "" when it is a folder (not a link to one) of this
// user that no one else may enter, list or write to.
QString whyNotPrivate(const QString &path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("%1 is a symbolic link").arg(path);
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (status.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to another user (%2)").arg(path).arg(status.st_uid);
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        return QStringLiteral("%1 is open to other users (mode %2)")
            .arg(path, QString::number(status.st_mode & 07777, 8));
    return {};
}

// Makes the folder, for this user alone, unless it is there; then checks it.
QString whyNotMadePrivate(const QString &path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return whyNotPrivate(path);
}

struct SocketFolder {
    QString path;        ///< empty when there is none
    QStringList refused; ///< why each place before it was passed over
};

// The session's runtime folder, which is the user's alone; where there is none (or it
// is not private), a folder of the user's own in the temporary folder, made once; and
// where another user took that name first, one in the user's cache folder.
SocketFolder socketFolder() {
    SocketFolder folder;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QString why = whyNotPrivate(runtime);
        if (why.isEmpty()) {
            folder.path = runtime;
            return folder;
        }
        folder.refused.append(why);
    }
    const QString ownName = QStringLiteral("tessaro-tools-%1").arg(::getuid());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    for (const QString &parent : {QDir::tempPath(), cache}) {
        if (parent.isEmpty() || !QDir().mkpath(parent))
            continue;
        const QString candidate = QDir(parent).filePath(ownName);
        const QString why = whyNotMadePrivate(candidate);
        if (why.isEmpty()) {
            folder.path = candidate;
            return folder;
        }
        folder.refused.append(why);
    }
    return folder;
}
#endif

} // namespace

QString SingleCopy::serverName() {
#ifdef Q_OS_WIN
    // Pipe names are one namespace for the whole machine; the user's account names this one.
    QString user = qEnvironmentVariable("USERDOMAIN") + QLatin1Char('-') + qEnvironmentVariable("USERNAME");
    user.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QStringLiteral("tessaro-tools-") + user;
#else
    // The user id in the name keeps it apart from other users' in a runtime folder
    // that is shared after all (an older copy looks for it under this name).
    const QString folder = socketFolder().path;
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QStringLiteral("tessaro-tools-%1.socket").arg(::getuid()));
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
    // One look for the whole claim: the lock, the running copy and the listening use it.
    const QString name = serverName();
#ifndef Q_OS_WIN
    if (name.isEmpty()) {
        m_error = QStringLiteral("no folder of this user's own for its socket (%1)")
                      .arg(socketFolder().refused.join(QStringLiteral("; ")));
        return Claim::First;
    }
#endif
    // Held only from the look for a running copy until this one listens; the lock
    // of a start that crashed is taken over (its process is gone).
    QLockFile startLock(lockFilePath(name));
    const bool locked = startLock.tryLock(startLockWaitMs);
    const Claim found = askRunningCopy(name);
    if (found != Claim::First)
        return found;
    if (locked) {
        // Nobody answered on it, so a socket left there belongs to a copy that crashed.
        QLocalServer::removeServer(name);
    }
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(name))
        m_error = m_server.errorString();
    return Claim::First;
}

SingleCopy::Claim SingleCopy::askRunningCopy(const QString &name) {
    QLocalSocket socket;
    socket.connectToServer(name);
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
