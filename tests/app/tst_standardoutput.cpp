#include "StandardOutput.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace {
// The few descriptor calls the test needs, under the names each C library gives them.
#ifdef _WIN32
int duplicate(int fd) {
    return _dup(fd);
}
bool duplicateOnto(int fd, int target) {
    return _dup2(fd, target) == 0;
}
void closeDescriptor(int fd) {
    _close(fd);
}
int createForWriting(const QByteArray &path) {
    return _open(path.constData(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}
#else
int duplicate(int fd) {
    return dup(fd);
}
bool duplicateOnto(int fd, int target) {
    return dup2(fd, target) == target;
}
void closeDescriptor(int fd) {
    close(fd);
}
int createForWriting(const QByteArray &path) {
    return open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}
#endif
} // namespace

// Diagnostic and tool lines must leave the process as they are written, also when
// standard output is a file or a pipe (a log collector, a terminal multiplexer, a service),
// where the C library would hold them back in blocks.
class TestStandardOutput : public QObject {
    Q_OBJECT

private slots:
    void linesLeaveTheProcessAtOnce() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("stdout.txt"));

        std::fflush(stdout);
        const int stdoutFd = fileno(stdout);
        const int savedStdout = duplicate(stdoutFd);
        QVERIFY(savedStdout >= 0);
        const int file = createForWriting(QFile::encodeName(path));
        QVERIFY(file >= 0);
        QVERIFY(duplicateOnto(file, stdoutFd));

        QByteArray arrived;
        {
            StandardOutput out;
            writeLine(&out, QStringLiteral("Chip erase completed"));
            QFile written(path);
            if (written.open(QIODevice::ReadOnly))
                arrived = written.readAll();
        }

        std::fflush(stdout);
        duplicateOnto(savedStdout, stdoutFd);
        closeDescriptor(savedStdout);
        closeDescriptor(file);
        QVERIFY2(!arrived.isEmpty(), "the line stayed in a buffer");
        QCOMPARE(arrived, QByteArray("Chip erase completed\n"));
    }
};

QTEST_GUILESS_MAIN(TestStandardOutput)
#include "tst_standardoutput.moc"
