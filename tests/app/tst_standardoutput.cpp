#include "StandardOutput.h"

#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Diagnostic and tool lines must leave the process as they are written, also when
// standard output is a pipe (a log collector, a terminal multiplexer, a service).
class TestStandardOutput : public QObject {
    Q_OBJECT

private slots:
    void linesReachAPipeAtOnce() {
        std::fflush(stdout);
        int pipeEnds[2];
        QCOMPARE(pipe(pipeEnds), 0);
        const int savedStdout = dup(STDOUT_FILENO);
        QVERIFY(savedStdout >= 0);
        QCOMPARE(dup2(pipeEnds[1], STDOUT_FILENO), STDOUT_FILENO);
        fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);

        QByteArray arrived(256, '\0');
        ssize_t count = -1;
        {
            StandardOutput out;
            writeLine(&out, QStringLiteral("Chip erase completed"));
            count = read(pipeEnds[0], arrived.data(), arrived.size());
        }

        std::fflush(stdout);
        dup2(savedStdout, STDOUT_FILENO);
        close(savedStdout);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        QVERIFY2(count > 0, "the line stayed in a buffer");
        QCOMPARE(arrived.left(count), QByteArray("Chip erase completed\n"));
    }
};

QTEST_GUILESS_MAIN(TestStandardOutput)
#include "tst_standardoutput.moc"
