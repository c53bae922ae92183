// How the program ends when the system ends it, with a run of the flashing tool going:
// the real window and store in a process of their own (stop_signal_host) and a real
// child playing the tool. A tool left running would go on talking to the board.
#include "FileLines.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

constexpr int hostWaitMs = 120000;
/// The system signals the tool as the program goes; this is only a loaded machine's margin.
constexpr int signalWaitMs = 20000;

/// The host with its run going, and the tool's process id.
struct RunningHost {
    QTemporaryDir scratch;
    QProcess process;
    pid_t tool = 0;

    /// A tool that a failed check left running waits for this file, and ends once it is there.
    ~RunningHost() { QFile(scratch.filePath(QStringLiteral("never"))).open(QIODevice::WriteOnly); }

    QString askedFile() const { return scratch.filePath(QStringLiteral("asked to end")); }

    bool start() {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(TESSARO_STOP_SIGNAL_HOST), {scratch.path()});
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(hostWaitMs))
                return false;
        }
        if (process.readLine() != "ready\n")
            return false;
        tool = pid_t(readFileLines(scratch.filePath(QStringLiteral("tool.pid"))).value(0).toLongLong());
        return tool > 0 && ::kill(tool, 0) == 0;
    }
};

/// The children of this process that have ended, each waited for.
QList<pid_t> reapedChildren() {
    QList<pid_t> reaped;
    pid_t ended;
    while ((ended = ::waitpid(-1, nullptr, WNOHANG | __WALL)) > 0)
        reaped.append(ended);
    return reaped;
}

bool isGone(pid_t process) {
    return ::kill(process, 0) == -1 && errno == ESRCH;
}

} // namespace

class TestStopSignals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A process whose parent dies is handed to this one, which can then wait for
        // it (and see how it ended) rather than the system's first process.
        QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    }

    void aStopSignalEndsTheProgramAsClosingTheWindowDoes_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM (kill)") << int(SIGTERM);
        QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
        QTest::newRow("SIGHUP (the terminal closed)") << int(SIGHUP);
    }

    // The tool is asked to end and waited for; the program ends normally, not by the signal.
    void aStopSignalEndsTheProgramAsClosingTheWindowDoes() {
        QFETCH(int, number);
        RunningHost host;
        QVERIFY(host.start());
        QVERIFY(::kill(pid_t(host.process.processId()), number) == 0);
        QVERIFY(host.process.waitForFinished(hostWaitMs));
        QCOMPARE(host.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.process.exitCode(), 0);
        QVERIFY2(QFile::exists(host.askedFile()), "the tool was not asked to end");
        // The host waited for its child: not even a process entry is left.
        QVERIFY(isGone(host.tool));
    }

    // A kill cannot be answered; the tool is asked to end by the system instead.
    void aToolDoesNotOutliveAProgramThatIsKilled() {
        RunningHost host;
        QVERIFY(host.start());
        QVERIFY(::kill(pid_t(host.process.processId()), SIGKILL) == 0);
        QVERIFY(host.process.waitForFinished(hostWaitMs));
        QCOMPARE(host.process.exitStatus(), QProcess::CrashExit);

        // The orphaned tool is now this process's child. (Waited for as any child:
        // Linux refuses to wait for it by its id, seemingly because it was made by a
        // thread of the killed program.)
        QTRY_VERIFY_WITH_TIMEOUT(reapedChildren().contains(host.tool) || isGone(host.tool), signalWaitMs);
        QVERIFY2(QFile::exists(host.askedFile()), "the tool ended without being asked to");
    }

    void cleanup() {
        // A tool that a failed check left behind was handed to this process.
        reapedChildren();
    }
};

QTEST_MAIN(TestStopSignals)
#include "tst_stopsignals.moc"
