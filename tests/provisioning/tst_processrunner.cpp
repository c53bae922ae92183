#include "EnumText.h"
#include "EventWait.h"
#include "ProcessRunner.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

Q_DECLARE_METATYPE(ProcessEnd)

namespace {
/// Points the stand-in tool at a script for the rest of the test function.
class ScriptedTool {
public:
    explicit ScriptedTool(const QStringList &directives) {
        QFile file(m_dir.filePath(QStringLiteral("script")));
        if (file.open(QIODevice::WriteOnly))
            file.write(directives.join('\n').toUtf8() + '\n');
        qputenv("TESSARO_FAKE_FLASHER_SCRIPT", file.fileName().toLocal8Bit());
    }
    ~ScriptedTool() { qunsetenv("TESSARO_FAKE_FLASHER_SCRIPT"); }

private:
    QTemporaryDir m_dir;
};

const QString tool = QStringLiteral(TESSARO_FAKE_FLASHER);
} // namespace

// The child process runner on its own: what reaches the sink, how a run ends, and kill.
class TestProcessRunner : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<ProcessEnd>(); }

    void onlyStandardOutputReachesTheSink() {
        ScriptedTool script({"out one", "err on standard error", R"(raw two\r\nthree)", "exit 3"});
        QByteArray received;
        ProcessRunner runner([&](QByteArrayView bytes) { received.append(bytes); });
        QSignalSpy finished(&runner, &ProcessRunner::finished);
        runner.run(tool, {QStringLiteral("erase_flash")});
        QVERIFY(finished.wait(60000));
        QCOMPARE(received, QByteArray("one\ntwo\r\nthree"));
        const auto result = finished.at(0).at(0).value<ProcessEnd>();
        QCOMPARE(result.kind, ProcessEnd::Kind::Exited);
        QCOMPARE(result.exitCode, 3);
        QVERIFY(!result.succeeded());
        QCOMPARE(result.standardError, QByteArray("on standard error\n"));
        QTest::qWait(0);
        QCOMPARE(finished.count(), 1);
    }

    // A child that writes more to standard error than a result carries neither stalls
    // nor fills the memory: the result keeps the end, from the start of a line.
    void aChattyStandardErrorKeepsItsEnd() {
        QStringList directives;
        const int lines = 3000; // about 100 KiB
        for (int i = 0; i < lines; ++i)
            directives.append(QStringLiteral("err complaint %1 ").arg(i, 5, 10, QLatin1Char('0')) +
                              QString(20, QLatin1Char('x')));
        directives.append(QStringLiteral("out done"));
        ScriptedTool script(directives);
        QByteArray received;
        ProcessRunner runner([&](QByteArrayView bytes) { received.append(bytes); });
        QSignalSpy finished(&runner, &ProcessRunner::finished);
        runner.run(tool, {});
        QVERIFY(finished.wait(60000));
        QCOMPARE(received, QByteArray("done\n"));
        const auto result = finished.at(0).at(0).value<ProcessEnd>();
        QCOMPARE(result.kind, ProcessEnd::Kind::Exited);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE_LE(result.standardError.size(), ProcessRunner::standardErrorLimit);
        QCOMPARE_GT(result.standardError.size(), ProcessRunner::standardErrorLimit / 2);
        QVERIFY(result.standardError.startsWith("complaint "));
        QVERIFY(result.standardError.endsWith(QStringLiteral("complaint %1 ").arg(lines - 1, 5, 10, QLatin1Char('0')).toUtf8() +
                                              QByteArray(20, 'x') + '\n'));
    }

    void aProgramThatCannotStartIsReportedOnce() {
        QTemporaryDir dir;
        ProcessRunner runner([](QByteArrayView) {});
        QSignalSpy finished(&runner, &ProcessRunner::finished);
        runner.run(dir.filePath(QStringLiteral("no such tool")), {});
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        QTest::qWait(0);
        QCOMPARE(finished.count(), 1);
        const auto result = finished.at(0).at(0).value<ProcessEnd>();
        QCOMPARE(result.kind, ProcessEnd::Kind::FailedToStart);
        QVERIFY(!result.error.isEmpty());
    }

    void killEndsARunningChild() {
        ScriptedTool script({"onterm asked to terminate", "out started", "sleep 600000", "out never"});
        QByteArray received;
        ProcessRunner runner([&](QByteArrayView bytes) { received.append(bytes); });
        QSignalSpy finished(&runner, &ProcessRunner::finished);
        runner.run(tool, {});
        QVERIFY(waitUntil([&] { return received.contains("started"); }, std::chrono::minutes(1)));
        runner.kill();
        QVERIFY(finished.wait(60000));
        const auto result = finished.at(0).at(0).value<ProcessEnd>();
        QCOMPARE(result.kind, ProcessEnd::Kind::Crashed);
#ifdef Q_OS_UNIX
        // A terminate signal, which the tool can catch, not an outright kill.
        QVERIFY(received.contains("asked to terminate"));
#endif
        QVERIFY(!received.contains("never"));
        runner.kill(); // no child any more: nothing happens
        QTest::qWait(0);
        QCOMPARE(finished.count(), 1);
    }

#ifdef Q_OS_UNIX
    void aDiscardedRunnerLeavesNoChildBehind() {
        ScriptedTool script({"out started", "sleep 600000"});
        qint64 pid = 0;
        {
            QByteArray received;
            ProcessRunner runner([&](QByteArrayView bytes) { received.append(bytes); });
            runner.run(tool, {});
            QVERIFY(waitUntil([&] { return received.contains("started"); }, std::chrono::minutes(1)));
            pid = runner.processId();
        }
        QCOMPARE_GT(pid, 0);
        QCOMPARE(::kill(pid_t(pid), 0), -1);
        QCOMPARE(errno, ESRCH);
    }

    // The orderly end the program gives a tool when it exits: asked first, killed
    // only when it has not ended by the deadline, and gone (reaped) afterwards.
    void stopAsksThenKills_data() {
        QTest::addColumn<bool>("toolEndsWhenAsked");
        QTest::addColumn<int>("graceMs"); // ample where the tool ends, short where it must be killed
        QTest::newRow("tool ends when asked") << true << 30000;
        QTest::newRow("tool ignores the request") << false << 300;
    }

    void stopAsksThenKills() {
        QFETCH(bool, toolEndsWhenAsked);
        QFETCH(int, graceMs);
        QTemporaryDir dir;
        const QString asked = dir.filePath(QStringLiteral("asked to end"));
        ScriptedTool script({toolEndsWhenAsked ? "on-terminate " + asked : QStringLiteral("ignore-terminate"),
                             "out started", "sleep 600000"});
        QByteArray received;
        ProcessRunner runner([&](QByteArrayView bytes) { received.append(bytes); });
        QSignalSpy finished(&runner, &ProcessRunner::finished);
        runner.run(tool, {});
        QVERIFY(waitUntil([&] { return received.contains("started"); }, std::chrono::minutes(1)));
        const qint64 pid = runner.processId();
        QCOMPARE_GT(pid, 0);

        runner.requestStop();
        runner.completeStop(QDeadlineTimer(graceMs));
        QCOMPARE(::kill(pid_t(pid), 0), -1);
        QCOMPARE(errno, ESRCH);
        QCOMPARE(QFile::exists(asked), toolEndsWhenAsked);
        // A run that was stopped on purpose reports nothing.
        QTest::qWait(0);
        QCOMPARE(finished.count(), 0);
    }
#endif
};

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"
