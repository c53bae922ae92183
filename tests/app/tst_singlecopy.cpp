#include "EnumText.h"
#include "SingleCopy.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr int programWaitMs = 60000;

const QByteArray raisedLine = "Quorvel Tessaro+ Tools is already running: its window was brought to the front\n";

/// The program as a technician starts it, with its per-user folders in `home`, so that
/// it meets only the copies this test starts.
class ProgramCopy {
public:
    explicit ProgramCopy(const QTemporaryDir &home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
    }
    ~ProgramCopy() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void start() { m_process.start(QStringLiteral(TESSARO_PROGRAM), QStringList{}); }
    /// Waits for the end with the event loop running, so that a copy in this process can answer.
    bool waitForEnd() {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        QSignalSpy finished(&m_process, &QProcess::finished);
        return finished.wait(programWaitMs);
    }
    QProcess &process() { return m_process; }
#ifdef Q_OS_WIN
    /// Draws on the system's own platform instead of the tests' offscreen one.
    void onScreen() {
        QProcessEnvironment environment = m_process.processEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(environment);
    }
#endif
    /// What the copy printed, with Windows' text-mode line ends read as plain line feeds.
    QByteArray printed() { return m_process.readAllStandardOutput().replace("\r\n", "\n"); }

private:
    QProcess m_process;
};

} // namespace

// One copy of the program per user: a later start hands over to the running one.
class TestSingleCopy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // The copies in this process look where the started programs look.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_home.path()));
    }

    void aSecondStartBringsTheRunningWindowToTheFrontAndEnds() {
        SingleCopy first;
        QCOMPARE(first.claim(), SingleCopy::Claim::First);
        QVERIFY2(first.error().isEmpty(), qPrintable(first.error()));
        QWindow window;
        window.show();
        window.setWindowStates(Qt::WindowMinimized);
        QTRY_VERIFY(window.windowStates() & Qt::WindowMinimized);
        connect(&first, &SingleCopy::raiseRequested, &window, [&window] { bringToFront(&window); });
        QSignalSpy requests(&first, &SingleCopy::raiseRequested);

        ProgramCopy second(m_home);
        second.start();
        QVERIFY(second.waitForEnd());
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(second.printed(), raisedLine);
        QCOMPARE(requests.count(), 1);
        QVERIFY(window.isVisible());
        QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
    }

    // A copy that is killed leaves its socket behind (on Unix a file); nobody answers
    // on it, so the next start takes its place.
    void aCopyThatWasKilledDoesNotBlockTheNextStart() {
        {
            ProgramCopy killed(m_home);
            killed.start();
            QVERIFY(killed.process().waitForStarted(programWaitMs));
#ifdef Q_OS_UNIX
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(SingleCopy::serverName()), programWaitMs);
#endif
            // The window is up once the copy answers; this test's copy is not running yet.
            killed.process().kill();
            QVERIFY(killed.waitForEnd());
        }
#ifdef Q_OS_UNIX
        QVERIFY(QFile::exists(SingleCopy::serverName()));
#endif
        SingleCopy next;
        QCOMPARE(next.claim(), SingleCopy::Claim::First);
        QVERIFY2(next.error().isEmpty(), qPrintable(next.error()));

        // And it is the one that later starts find.
        QSignalSpy requests(&next, &SingleCopy::raiseRequested);
        ProgramCopy later(m_home);
        later.start();
        QVERIFY(later.waitForEnd());
        QCOMPARE(later.printed(), raisedLine);
        QCOMPARE(requests.count(), 1);
    }

    // Two starts at the same moment: one runs, the other hands over to it.
    void twoStartsAtOnceLeaveOneCopy() {
        ProgramCopy a(m_home);
        ProgramCopy b(m_home);
        a.start();
        b.start();
        QTRY_VERIFY_WITH_TIMEOUT(a.process().state() == QProcess::NotRunning ||
                                     b.process().state() == QProcess::NotRunning,
                                 programWaitMs);
        ProgramCopy &ended = a.process().state() == QProcess::NotRunning ? a : b;
        ProgramCopy &running = &ended == &a ? b : a;
        QCOMPARE(ended.process().exitCode(), 0);
        QCOMPARE(ended.printed(), raisedLine);
        QCOMPARE(running.process().state(), QProcess::Running);
    }

#ifdef Q_OS_WIN
    // Closing the window the way taskkill asks (WM_CLOSE) must end the process too: a
    // copy that stays is what the next start finds, "already running, but did not answer".
    void closingTheWindowEndsTheProcess() {
        ProgramCopy copy(m_home);
        copy.onScreen();
        copy.start();
        QVERIFY(copy.process().waitForStarted(programWaitMs));
        const DWORD processId = copy.process().processId();
        HWND window = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (window = visibleWindowOf(processId)) != nullptr,
            qPrintable(QStringLiteral("no window of the program; it printed: ") +
                       QString::fromLocal8Bit(copy.printed() + copy.process().readAllStandardError())),
            programWaitMs);
        // The process hung in its exit only after the window had drawn for a while: Qt
        // Quick starts drawing (and its render thread, where there is one) once the
        // window is shown. No sign tells that a frame is on the screen; a few seconds
        // cover the first frames under Wine.
        QTest::qWait(3000);
        QVERIFY(PostMessageW(window, WM_CLOSE, 0, 0));
        QVERIFY2(copy.waitForEnd(), "the window was asked to close, but the process did not end");
        QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.process().exitCode(), 0);
    }
#endif

private:
#ifdef Q_OS_WIN
    static HWND visibleWindowOf(DWORD processId) {
        struct Search {
            DWORD processId;
            HWND found;
        } search{processId, nullptr};
        EnumWindows(
            [](HWND candidate, LPARAM parameter) -> BOOL {
                auto *search = reinterpret_cast<Search *>(parameter);
                DWORD owner = 0;
                GetWindowThreadProcessId(candidate, &owner);
                if (owner != search->processId || !IsWindowVisible(candidate))
                    return TRUE;
                search->found = candidate;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
#endif

    QTemporaryDir m_home;
};

QTEST_MAIN(TestSingleCopy)
#include "tst_singlecopy.moc"
