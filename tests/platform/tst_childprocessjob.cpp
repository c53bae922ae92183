#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// The process id written to path by the stand-in's "pid" directive; 0 until it is there.
unsigned long writtenProcessId(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toULong();
}

bool writeScript(const QString &path, const QByteArray &script) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(script) == script.size();
}
} // namespace

// A tool must never outlive the program, however the program ends: killed from the Task
// Manager, it gets no chance to stop the tool itself, so the system has to.
class TestChildProcessJob : public QObject {
    Q_OBJECT

private slots:
    void killedProgramTakesItsToolAndWhatTheToolStarted() {
#ifndef Q_OS_WIN
        QSKIP("Windows only: the job object is Windows's way to end a killed program's children; on "
              "Linux the program ends its tool in its orderly stop, which tst_stepruns covers");
#else
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString toolPid = dir.filePath(QStringLiteral("tool.pid"));
        const QString helperPid = dir.filePath(QStringLiteral("helper.pid"));
        const QString helperScript = dir.filePath(QStringLiteral("helper.script"));
        const QString toolScript = dir.filePath(QStringLiteral("tool.script"));
        // The tool starts its helper before anything else, as a packed tool starts its
        // real program: a job joined only after the start would miss the helper.
        QVERIFY(writeScript(helperScript, "pid " + helperPid.toUtf8() + "\nsleep 120000\n"));
        QVERIFY(writeScript(toolScript, "spawn " + helperScript.toUtf8() + "\npid " + toolPid.toUtf8() +
                                            "\nsleep 120000\n"));

        QProcess program;
        program.start(QStringLiteral(TESSARO_JOB_HOLDER),
                      {QStringLiteral(TESSARO_FAKE_FLASHER), toolScript});
        QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
        QTRY_VERIFY2_WITH_TIMEOUT(writtenProcessId(toolPid) && writtenProcessId(helperPid),
                                  "the tool and its helper did not both start", 30000);

        HANDLE tool = OpenProcess(SYNCHRONIZE, FALSE, writtenProcessId(toolPid));
        HANDLE helper = OpenProcess(SYNCHRONIZE, FALSE, writtenProcessId(helperPid));
        QVERIFY2(tool && helper, "could not open the tool's and the helper's processes");
        QCOMPARE(WaitForSingleObject(tool, 0), DWORD(WAIT_TIMEOUT));
        QCOMPARE(WaitForSingleObject(helper, 0), DWORD(WAIT_TIMEOUT));

        program.kill(); // TerminateProcess: the program gets no say
        QVERIFY(program.waitForFinished(30000));
        const DWORD toolEnded = WaitForSingleObject(tool, 10000);
        const DWORD helperEnded = WaitForSingleObject(helper, 10000);
        if (toolEnded != WAIT_OBJECT_0)
            TerminateProcess(tool, 1);
        if (helperEnded != WAIT_OBJECT_0)
            TerminateProcess(helper, 1);
        CloseHandle(tool);
        CloseHandle(helper);
        QVERIFY2(toolEnded == WAIT_OBJECT_0, "the tool outlived the killed program");
        QVERIFY2(helperEnded == WAIT_OBJECT_0, "the process the tool started outlived the killed program");
#endif
    }
};

QTEST_GUILESS_MAIN(TestChildProcessJob)
#include "tst_childprocessjob.moc"
