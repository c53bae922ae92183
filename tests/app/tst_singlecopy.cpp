#include "EnumText.h"
#include "SingleCopy.h"

#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_LINUX
#include <QSocketNotifier>

#include <sys/inotify.h>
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
#ifdef Q_OS_UNIX
    /// The program started by another user (this process must run as root) with its own environment.
    ProgramCopy(const QProcessEnvironment &environment, uid_t user) {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        runAs(m_process, user);
    }
    /// Makes the process run as `user` (with a group of the same number, and no others).
    static void runAs(QProcess &process, uid_t user) {
        process.setChildProcessModifier([user] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(user)) != 0 || ::setuid(user) != 0)
                ::_exit(126);
        });
    }
#endif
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

#ifdef Q_OS_UNIX
/// Why `path` is not what the one-copy rule must leave: "" when it is of the kind
/// wanted (a socket, a folder), belongs to `owner`, and gives no one else any access.
QString whyNotOwnerOnly(const QString &path, mode_t kind, uid_t owner = ::getuid()) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return path + QStringLiteral(": missing");
    if ((status.st_mode & S_IFMT) != kind)
        return path + QStringLiteral(": of another kind");
    if (status.st_uid != owner)
        return path + QStringLiteral(": belongs to user %1").arg(status.st_uid);
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        return path + QStringLiteral(": open to others, mode %1").arg(status.st_mode & 07777, 0, 8);
    return {};
}

/// The socket a copy listens on, and the folder it is in, are this user's alone.
QString whySocketNotPrivate(const QString &socket, uid_t owner = ::getuid()) {
    const QString why = whyNotOwnerOnly(socket, S_IFSOCK, owner);
    return why.isEmpty() ? whyNotOwnerOnly(QFileInfo(socket).absolutePath(), S_IFDIR, owner) : why;
}

/// Sets an environment variable for one test and puts the earlier value back.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_earlier(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable() {
        if (m_wasSet)
            qputenv(m_name, m_earlier);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_earlier;
};
#endif

#ifdef Q_OS_LINUX
/// Counts how often any process opens the files watched (inotify), to see a start
/// that reads a lock file while it waits for it.
class FileOpens {
public:
    FileOpens()
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FileOpens() { ::close(m_fd); }
    bool watch(const QString &path) {
        return ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    }
    /// The opens seen so far.
    int count() {
        alignas(struct inotify_event) char buffer[4096];
        ssize_t length;
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *at = buffer; at < buffer + length;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(at);
                if (event->mask & IN_OPEN)
                    ++m_count;
                at += sizeof(struct inotify_event) + event->len;
            }
        }
        return m_count;
    }

private:
    int m_fd;
    int m_count = 0;
};
#endif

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
#ifdef Q_OS_UNIX
        // No other user may connect to the socket, nor reach the folder it is in.
        const QString why = whySocketNotPrivate(SingleCopy::serverName());
        QVERIFY2(why.isEmpty(), qPrintable(why));
#endif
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

#ifdef Q_OS_LINUX
    // Two starts at once: the later one waits on the start lock until the earlier one
    // listens, and only then looks for it. Here the test holds the lock.
    void aStartDoesNotListenWhileTheStartLockIsHeld() {
        const QString socket = SingleCopy::serverName();
        // What the copies killed by the tests before left behind.
        QLocalServer::removeServer(socket);
        QLockFile held(socket + QStringLiteral(".lock"));
        QVERIFY(held.tryLock(0));
        FileOpens opens;
        QVERIFY(opens.watch(socket + QStringLiteral(".lock")));

        ProgramCopy copy(m_home);
        copy.start();
        // A waiting start reads the lock to see whether its holder still runs, and
        // again after a pause: twice means it waits.
        QTRY_VERIFY_WITH_TIMEOUT(opens.count() >= 2, programWaitMs);
        QVERIFY2(!QFile::exists(socket), "the copy listened while the start lock was held");
        QCOMPARE(copy.process().state(), QProcess::Running);
        held.unlock();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), programWaitMs);
    }
#endif

#ifdef Q_OS_UNIX
    // Where there is no private runtime folder, the socket goes into a folder of this
    // user's own in the temporary folder; one that is not (open to others, a link, a
    // file) is passed over for one in the user's cache folder.
    void theSocketsFolderIsThisUsersAlone_data() {
        QTest::addColumn<int>("runtimeMode"); // of a runtime folder made for the test; 0: none set
        QTest::addColumn<QString>("inTheWay"); // what is at the temporary folder's place
        QTest::addColumn<QString>("expectedIn"); // "runtime", "temporary" or "cache"
        QTest::newRow("no runtime folder") << 0 << "" << "temporary";
        QTest::newRow("no runtime folder, own folder made before") << 0 << "private folder" << "temporary";
        QTest::newRow("no runtime folder, own folder open to others") << 0 << "open folder" << "cache";
        QTest::newRow("no runtime folder, a link to a private folder") << 0 << "link" << "cache";
        QTest::newRow("no runtime folder, a file in its place") << 0 << "file" << "cache";
        QTest::newRow("private runtime folder") << 0700 << "" << "runtime";
        QTest::newRow("runtime folder open to others") << 0755 << "" << "temporary";
    }

    void theSocketsFolderIsThisUsersAlone() {
        QFETCH(int, runtimeMode);
        QFETCH(QString, inTheWay);
        QFETCH(QString, expectedIn);
        QTemporaryDir scratch;
        const QDir root(scratch.path());
        for (const char *folder : {"runtime", "temporary", "cache", "elsewhere"})
            QVERIFY(root.mkdir(QLatin1String(folder)));
        const ScopedVariable runtime("XDG_RUNTIME_DIR",
                                     runtimeMode ? QFile::encodeName(root.filePath("runtime")) : QByteArray());
        const ScopedVariable temporary("TMPDIR", QFile::encodeName(root.filePath("temporary")));
        const ScopedVariable cache("XDG_CACHE_HOME", QFile::encodeName(root.filePath("cache")));
        if (runtimeMode)
            QVERIFY(::chmod(QFile::encodeName(root.filePath("runtime")).constData(), mode_t(runtimeMode)) == 0);
        const QString ownName = QStringLiteral("tessaro-tools-%1").arg(::getuid());
        const QByteArray inTemporary = QFile::encodeName(root.filePath("temporary/" + ownName));
        if (inTheWay == QLatin1String("private folder"))
            QVERIFY(::mkdir(inTemporary.constData(), 0700) == 0);
        if (inTheWay == QLatin1String("open folder"))
            QVERIFY(::mkdir(inTemporary.constData(), 0700) == 0 && ::chmod(inTemporary.constData(), 0755) == 0);
        if (inTheWay == QLatin1String("link")) {
            QVERIFY(::chmod(QFile::encodeName(root.filePath("elsewhere")).constData(), 0700) == 0);
            QVERIFY(QFile::link(root.filePath("elsewhere"), root.filePath("temporary/" + ownName)));
        }
        if (inTheWay == QLatin1String("file")) {
            QFile file(root.filePath("temporary/" + ownName));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        SingleCopy copy;
        QCOMPARE(copy.claim(), SingleCopy::Claim::First);
        QVERIFY2(copy.error().isEmpty(), qPrintable(copy.error()));
        const QString socket = SingleCopy::serverName();
        const QString expectedFolder =
            expectedIn == QLatin1String("runtime") ? root.filePath("runtime") : root.filePath(expectedIn + "/" + ownName);
        QCOMPARE(QFileInfo(socket).absolutePath(), expectedFolder);
        const QString why = whySocketNotPrivate(socket);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
#endif

#ifdef Q_OS_LINUX
    // Another user on the machine plants a trap wherever it can reach before the
    // technician's first start (no runtime folder, so the temporary folder is shared).
    // The start must neither end, wait nor run unguarded because of it.
    void anotherUsersTrapsNeitherStopNorUnguardAStart_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a socket that answers") << "answer";
        QTest::newRow("a socket that never answers") << "silent";
        QTest::newRow("a file at the socket's place") << "file";
        QTest::newRow("a symbolic link at the socket's place") << "symlink";
        QTest::newRow("a lock held at the lock's place") << "lock";
    }

    void anotherUsersTrapsNeitherStopNorUnguardAStart() {
        QFETCH(QString, kind);
        if (::getuid() != 0)
            QSKIP("needs a second user: run as root, the test acts as a technician and as another user");
        const uid_t technician = freeUserId(60000);
        const uid_t other = freeUserId(technician + 1);

        QTemporaryDir world;
        const QDir root(world.path());
        QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
        const QString shared = root.filePath(QStringLiteral("tmp"));
        const QString home = root.filePath(QStringLiteral("home"));
        QVERIFY(root.mkdir(QStringLiteral("tmp")) && root.mkdir(QStringLiteral("home")));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        QVERIFY(::chown(QFile::encodeName(home).constData(), technician, gid_t(technician)) == 0);

        // Where the socket and its lock were, and where a folder of the technician's own would be.
        const QString ownName = QStringLiteral("tessaro-tools-%1").arg(technician);
        const QString suffix = kind == QLatin1String("lock") ? QStringLiteral(".socket.lock") : QStringLiteral(".socket");
        const QStringList planted{QDir(shared).filePath(ownName + suffix),
                                  QDir(shared).filePath(ownName + QLatin1Char('/') + ownName + suffix)};
        QProcess planter;
        ProgramCopy::runAs(planter, other);
        planter.start(QStringLiteral(TESSARO_SOCKET_PLANTER), QStringList{kind} + planted);
        QVERIFY(planter.waitForStarted(programWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(planter.canReadLine() || planter.state() == QProcess::NotRunning, programWaitMs);
        if (planter.state() == QProcess::NotRunning && planter.readAllStandardError().contains("libQt6"))
            // A Qt built into root's own folders (the Qt 6.8 check's) is out of the other
            // user's reach: the loader finds none, or the system's older one, and the
            // planter cannot even start.
            QSKIP("the other user cannot load this build's Qt libraries");
        QCOMPARE(planter.readLine(), QByteArray("planted\n"));
        FileOpens opens;
        for (const QString &path : planted) {
            QVERIFY2(QFileInfo(path).isSymLink() || QFile::exists(path), qPrintable(path + " was not planted"));
            if (kind == QLatin1String("symlink"))
                QVERIFY(opens.watch(path + QStringLiteral(".target")));
            else if (kind != QLatin1String("answer") && kind != QLatin1String("silent"))
                QVERIFY(opens.watch(path));
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("TMPDIR"), shared);
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        // The other user holds the name in the temporary folder: the cache folder's turn.
        const QString socket = home + QStringLiteral("/cache/") + ownName + QLatin1Char('/') + ownName +
                               QStringLiteral(".socket");

        // Up once it listens, here or (wrongly) in the other user's folder.
        const QString socketInTheOthersFolder =
            QDir(shared).filePath(ownName + QLatin1Char('/') + ownName + QStringLiteral(".socket"));
        ProgramCopy first(environment, technician);
        first.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(socket).exists() || whyNotOwnerOnly(socketInTheOthersFolder, S_IFSOCK, technician).isEmpty() ||
                                     first.process().state() == QProcess::NotRunning,
                                 programWaitMs);
        QVERIFY2(first.process().state() == QProcess::Running,
                 qPrintable(QStringLiteral("the first copy ended; it printed: ") + first.printed()));
        const QString why = whySocketNotPrivate(socket, technician);
        QVERIFY2(why.isEmpty(), qPrintable(why));

        ProgramCopy second(environment, technician);
        second.start();
        QVERIFY(second.waitForEnd());
        QCOMPARE(second.printed(), raisedLine);
        QCOMPARE(first.printed(), QByteArray()); // no word of an unguarded start
        QCOMPARE(opens.count(), 0);
        QCOMPARE(planter.readAllStandardOutput(), QByteArray()); // nobody connected to its sockets
        planter.kill();
        planter.waitForFinished();
    }
#endif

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
#ifdef Q_OS_LINUX
    /// A user id (and group id of the same number) that nobody on this machine has.
    static uid_t freeUserId(uid_t from) {
        uid_t id = from;
        while (::getpwuid(id) || ::getgrgid(gid_t(id)))
            ++id;
        return id;
    }
#endif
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
