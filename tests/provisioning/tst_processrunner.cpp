#include "ProcessRunner.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

Q_DECLARE_METATYPE(ProcessRunner::Result)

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
    void initTestCase() { qRegisterMetaType<ProcessRunner::Result>(); }

    void onlyStandardOutputReachesTheSink() {
        ScriptedTool script({"out one", "err on standard error", R"(raw two\r\nthree)", "exit 3"});
        QByteArray received;
        ProcessRunner runner([&](QByteArrayView bytes) { received.append(bytes); });
        QSignalSpy finished(&runner, &ProcessRunner::finished);
        runner.run(tool, {QStringLiteral("erase_flash")});
        QVERIFY(finished.wait(60000));
        QCOMPARE(received, QByteArray("one\ntwo\r\nthree"));
        const auto result = finished.at(0).at(0).value<ProcessRunner::Result>();
        QCOMPARE(result.kind, ProcessRunner::Result::Kind::Exited);
        QCOMPARE(result.exitCode, 3);
        QVERIFY(!result.succeeded());
        QTest::qWait(0);
        QCOMPARE(finished.count(), 1);
    }

    void aProgramThatCannotStartIsReportedOnce() {
        QTemporaryDir dir;
        ProcessRunner runner([](QByteArrayView) {});
        QSignalSpy finished(&runner, &ProcessRunner::finished);
        runner.run(dir.filePath(QStringLiteral("no such tool")), {});
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        QTest::qWait(0);
        QCOMPARE(finished.count(), 1);
        const auto result = finished.at(0).at(0).value<ProcessRunner::Result>();
        QCOMPARE(result.kind, ProcessRunner::Result::Kind::FailedToStart);
        QVERIFY(!result.error.isEmpty());
    }

    void killEndsARunningChild() {
        ScriptedTool script({"out started", "sleep 600000", "out never"});
        QByteArray received;
        ProcessRunner runner([&](QByteArrayView bytes) { received.append(bytes); });
        QSignalSpy finished(&runner, &ProcessRunner::finished);
        runner.run(tool, {});
        QVERIFY(QTest::qWaitFor([&] { return received.contains("started"); }, 60000));
        runner.kill();
        QVERIFY(finished.wait(60000));
        const auto result = finished.at(0).at(0).value<ProcessRunner::Result>();
        QCOMPARE(result.kind, ProcessRunner::Result::Kind::Crashed);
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
            QVERIFY(QTest::qWaitFor([&] { return received.contains("started"); }, 60000));
            pid = runner.processId();
        }
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), 0), -1);
        QCOMPARE(errno, ESRCH);
    }
#endif
};

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"
