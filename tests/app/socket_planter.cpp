// Another user's traps for the one-copy rule, run as that user by tst_singlecopy: it
// plants something at each path given, making a path's folder (open to everyone)
// where there is none yet, and keeps it there until it is ended.
//
//     socket_planter KIND PATH...
//
// KIND: "answer"  a socket that answers as a running copy would ("raised")
//       "silent"  a socket that takes connections and says nothing
//       "file"    a plain file
//       "symlink" a symbolic link to a file of the planter's own
//       "lock"    a lock file held by this process, as a start in progress holds it
// Prints "planted" once everything is in place, then "contact" whenever someone
// connects to one of its sockets.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

bool makeFolderFor(const QString &path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::mkdir(folder.constData(), 0777) == 0)
        ::chmod(folder.constData(), 0777);
    return QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

bool writeFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("planted\n") > 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: socket_planter answer|silent|file|symlink|lock PATH...\n");
        return 2;
    }
    const QString kind = arguments.first();
    std::vector<std::unique_ptr<QLocalServer>> servers;
    std::vector<std::unique_ptr<QLockFile>> locks;
    for (const QString &path : arguments.mid(1)) {
        // A folder that another user already owns is out of reach: nothing is planted there.
        if (!makeFolderFor(path) || !QFileInfo(QFileInfo(path).absolutePath()).isWritable())
            continue;
        if (kind == QLatin1String("answer") || kind == QLatin1String("silent")) {
            auto server = std::make_unique<QLocalServer>();
            server->setSocketOptions(QLocalServer::WorldAccessOption);
            if (!server->listen(path)) {
                std::fprintf(stderr, "cannot listen on %s: %s\n", qPrintable(path), qPrintable(server->errorString()));
                return 1;
            }
            const bool answers = kind == QLatin1String("answer");
            QLocalServer *raw = server.get();
            QObject::connect(raw, &QLocalServer::newConnection, raw, [raw, answers] {
                while (QLocalSocket *socket = raw->nextPendingConnection()) {
                    say("contact");
                    if (!answers)
                        continue;
                    socket->write("1\n");
                    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                        while (socket->canReadLine())
                            if (socket->readLine() == "raise\n")
                                socket->write("raised\n");
                    });
                }
            });
            servers.push_back(std::move(server));
        } else if (kind == QLatin1String("file")) {
            if (!writeFile(path))
                return 1;
        } else if (kind == QLatin1String("symlink")) {
            const QString target = path + QStringLiteral(".target");
            if (!writeFile(target) || !QFile::link(target, path))
                return 1;
        } else if (kind == QLatin1String("lock")) {
            auto lock = std::make_unique<QLockFile>(path);
            if (!lock->tryLock(0))
                return 1;
            locks.push_back(std::move(lock));
        } else {
            std::fprintf(stderr, "unknown kind %s\n", qPrintable(kind));
            return 2;
        }
    }
    say("planted");
    return app.exec();
}
