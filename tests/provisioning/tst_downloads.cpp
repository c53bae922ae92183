#include "DownloadJob.h"
#include "EnumText.h"
#include "EventWait.h"
#include "HttpsTestServer.h"
#include "LinePattern.h"
#include "PlatformDescription.h"
#include "Settings.h"
#include "StepList.h"
#include "StepRun.h"
#include "StepRuns.h"
#include "SupportDirectory.h"
#include "TestStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using Response = HttpsTestServer::Response;

namespace {

const QStringList imagePaths{"/firmware.bin", "/bootloaders/boot_app0.bin",
                             "/bootloaders/bootloader_dio_40m.bin", "/bootloaders/partitions.bin"};
const QStringList imageFiles{"firmware.bin", "boot_app0.bin", "bootloader_dio_40m.bin", "partitions.bin"};

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &contents) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

QByteArray newBody(int index) {
    return QByteArray("new image ") + QByteArray::number(index) + QByteArray(2000, char('a' + index));
}

/// The firmware server's routes for the four images, each with its newBody().
QMap<QByteArray, Response> newImageRoutes() {
    QMap<QByteArray, Response> routes;
    for (int i = 0; i < 4; ++i)
        routes.insert(imagePaths.at(i).toUtf8(), Response::ok(newBody(i)));
    return routes;
}

/// A firmware server on loopback, a support directory whose path has spaces, and a
/// store whose services point at both.
class Harness {
public:
    explicit Harness(const PlatformDescription &platform = PlatformDescription::forLinux())
        : m_platform(platform) {
        m_directory = m_temp.filePath(QStringLiteral("support dir"));
        m_support = std::make_unique<SupportDirectory>(m_directory);
        m_listening = m_server.listen();
        configure(m_server.hostAndPort());
    }

    /// Re-makes the store with other settings (the store copies the services).
    void configure(const QString &host, const QString &flasherSha256 = {},
                   const QString &idleTimeoutSeconds = Settings::defaultNetworkIdleTimeoutSeconds()) {
        m_settings = std::make_unique<Settings>(host, QString(), flasherSha256, idleTimeoutSeconds);
        m_store = std::make_unique<TestStore>([this](const Services &services) {
            return services.with(*m_settings).with(*m_support).with(m_platform);
        });
    }

    bool listening() const { return m_listening; }
    HttpsTestServer &server() { return m_server; }
    TestStore &testStore() { return *m_store; }
    CommandLog &log() { return *m_store->store().operationPages()->page(QStringLiteral("flash"))->commandProvider(); }
    QString directory() const { return m_directory; }
    QString filePath(const QString &name) const { return QDir(m_directory).filePath(name); }
    /// The support directory with an "old" copy of each image in it.
    void putOldImages() {
        QVERIFY(QDir().mkpath(m_directory));
        for (const QString &name : imageFiles)
            writeFile(filePath(name), "old");
    }
    void useSupportDirectory(const QString &path) {
        m_support = std::make_unique<SupportDirectory>(path);
        configure(m_settings->firmwareHost(), m_settings->flasherSha256());
    }

    /// Runs the "Flash" list's step of that name and waits for its completion.
    std::optional<StepOutcome> run(const QString &stepName, ProgressReport progress = {}) {
        const ActionItem *step = findStep(m_store->store().operationPages()->page(QStringLiteral("flash"))->actions(), stepName);
        if (!step)
            return std::nullopt;
        return runStepAndWait(*step,
                              StepContext{m_store->store().serialProvider()->portName(), &log(), progress});
    }

    /// Runs the step of that name while `look` is called after every round of events
    /// and every 5 ms besides, to see what the folder holds on the way; the outcome, or
    /// none when the step did not end within a minute.
    std::optional<StepOutcome> runWhileLooking(const QString &stepName, const std::function<void()> &look) {
        const ActionItem *step = findStep(m_store->store().operationPages()->page(QStringLiteral("flash"))->actions(), stepName);
        if (!step)
            return std::nullopt;
        auto outcome = std::make_shared<std::optional<StepOutcome>>();
        step->run(StepContext{m_store->store().serialProvider()->portName(), &log()},
                  [outcome](StepOutcome o) { *outcome = o; });
        waitUntil(
            [&] {
                look();
                return outcome->has_value();
            },
            std::chrono::minutes(1), std::chrono::milliseconds(5));
        return *outcome;
    }

private:
    QTemporaryDir m_temp;
    QString m_directory;
    PlatformDescription m_platform;
    HttpsTestServer m_server;
    bool m_listening = false;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<SupportDirectory> m_support;
    std::unique_ptr<TestStore> m_store;
};

/// Answers every connection at once with a plain-text HTTP response: a TLS client
/// gets no handshake from it.
class ClearTextServer : public QTcpServer {
public:
    ClearTextServer() {
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi");
                socket->disconnectFromHost();
            }
        });
    }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }
};

/// Takes every connection and never sends a byte, not even its part of the TLS handshake.
class SilentServer : public QTcpServer {
public:
    SilentServer() {
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                socket->setParent(this);
        });
    }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }
};

/// The largest file a download saves, as the user is told: "larger than 128 MiB".
constexpr qint64 sizeLimit = qint64(128) * 1024 * 1024;

/// Short enough to keep the tests quick, long enough that a loaded machine does not
/// fall silent for it between the handshake and the answer.
const QString shortIdleTimeout = QStringLiteral("1");

/// A small file system (64 KiB of memory) mounted over a folder for the life of the
/// object. It is mounted only in a mount namespace of the test's own, which
/// in_mount_namespace.sh starts and announces, so that a test that crashes leaves no
/// mount on the machine; elsewhere isMounted() is false.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString &folder)
        : m_folder(QFile::encodeName(folder)) {
#ifdef Q_OS_LINUX
        if (qEnvironmentVariableIsSet("TESSARO_OWN_MOUNT_NAMESPACE"))
            m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
#endif
    }
    ~SmallFileSystem() {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
#endif
    }
    bool isMounted() const { return m_mounted; }
    bool makeReadOnly() {
#ifdef Q_OS_LINUX
        return ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                       nullptr) == 0;
#else
        return false;
#endif
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

#ifdef Q_OS_LINUX
/// Whether main() gave this process a mount namespace of its own.
bool privateMounts = false;
#endif

/// A filesystem of 256 KiB mounted over a folder while the object lives; only in this
/// process's own mount namespace, so nothing of it reaches the rest of the system.
class SmallFilesystem {
public:
    explicit SmallFilesystem(const QString &folder)
        : m_folder(QFile::encodeName(folder)) {
#ifdef Q_OS_LINUX
        if (!privateMounts)
            m_whyNot = QStringLiteral("this process may not make a mount namespace of its own (needs root)");
        else if (mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=256k") != 0)
            m_whyNot =
                QStringLiteral("cannot mount a small filesystem: ") + QString::fromLocal8Bit(strerror(errno));
        else
            m_mounted = true;
#else
        m_whyNot = QStringLiteral("small filesystems are mounted on Linux only");
#endif
    }
    ~SmallFilesystem() {
#ifdef Q_OS_LINUX
        if (m_mounted)
            umount2(m_folder.constData(), MNT_DETACH);
#endif
    }
    bool mounted() const {
        return m_mounted;
    }
    QString whyNot() const {
        return m_whyNot;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_whyNot;
};

#ifdef Q_OS_UNIX
/// While it lives, no file of this process may grow past 64 KiB: a write beyond that
/// fails (instead of the signal ending the process).
class FileSizeLimit {
public:
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};
#else
struct FileSizeLimit {};
#endif

/// The firmware server on a thread of its own: it keeps sending while a test holds up
/// the program's thread, as a fast server does while the window is busy.
class ServerThread : public QThread {
public:
    explicit ServerThread(QMap<QByteArray, Response> routes)
        : m_routes(std::move(routes)) {}
    ~ServerThread() override {
        quit();
        wait();
    }
    /// Starts the server; false if it cannot listen.
    bool begin() {
        start();
        m_ready.acquire();
        return !m_hostAndPort.isEmpty();
    }
    QString hostAndPort() const { return m_hostAndPort; }
    /// While it runs: what the server has sent of its generated bodies.
    qint64 generatedBytesSent() const { return m_server->generatedBytesSent(); }

protected:
    void run() override {
        m_server = std::make_unique<HttpsTestServer>();
        m_server->setRoutes(m_routes);
        if (m_server->listen())
            m_hostAndPort = m_server->hostAndPort();
        m_ready.release();
        exec();
        m_server.reset();
    }

private:
    QMap<QByteArray, Response> m_routes;
    std::unique_ptr<HttpsTestServer> m_server;
    QString m_hostAndPort;
    QSemaphore m_ready;
};

/// The support directory's entries other than `name`.
QStringList besides(const QString &directory, const QString &name) {
    QStringList entries = QDir(directory).entryList(QDir::Files | QDir::Hidden);
    entries.removeAll(name);
    return entries;
}

/// The sizes of the files in `directory` other than those `names`, each once: those with a name
/// there, and on Linux also those this process holds open without one. A file that is
/// still being written has no name in the directory there until it is put in place.
QList<qint64> filesBeingWritten(const QString &directory, const QStringList &names) {
    QMap<QByteArray, qint64> sizes; // by path
    QStringList others = QDir(directory).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        others.removeAll(name);
    for (const QString &other : others) {
        const QString path = QDir(directory).filePath(other);
        sizes.insert(QFile::encodeName(path), QFileInfo(path).size());
    }
#ifdef Q_OS_LINUX
    const QByteArray inDirectory = QFile::encodeName(QDir(directory).absolutePath()) + '/';
    const QDir openFiles(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : openFiles.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(openFiles.filePath(fd));
        char target[4096];
        const ssize_t length = readlink(link.constData(), target, sizeof target);
        const QByteArray path(target, std::max<ssize_t>(length, 0));
        // An unnamed file reads as "<directory>/#<inode> (deleted)".
        struct stat status {};
        if (path.startsWith(inDirectory) && !path.mid(inDirectory.size()).contains('/') &&
            !names.contains(QFile::decodeName(path.mid(inDirectory.size()))) && !sizes.contains(path) &&
            ::stat(link.constData(), &status) == 0)
            sizes.insert(path, qint64(status.st_size));
    }
#endif
    return sizes.values();
}

QList<qint64> filesBeingWritten(const QString &directory, const QString &name) {
    return filesBeingWritten(directory, QStringList{name});
}

/// A loopback port with nothing listening on it.
QString closedHost() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return {};
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

} // namespace

// The two download steps against a real HTTPS server on loopback and real files.
class TestDownloads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(TestCertificates::get(), "could not make test certificates with openssl");
        TestCertificates::trustInThisProcess();
    }

    void downloadFilesFetchesAndReplacesAllFourImages() {
        Harness h;
        QVERIFY(h.listening());
        h.server().setRoutes(newImageRoutes());
        h.putOldImages();
        h.log().publish(QStringLiteral("earlier line"));
        QSignalSpy notified(&h.log(), &CommandLog::changed);

        const auto outcome = h.run(QStringLiteral("Download Files"));
        QVERIFY(outcome);
        QVERIFY2(outcome->ok(), qPrintable(outcomeText(*outcome)));

        QCOMPARE(h.server().requestedPaths(),
                 (QList<QByteArray>{"/firmware.bin", "/bootloaders/boot_app0.bin",
                                    "/bootloaders/bootloader_dio_40m.bin", "/bootloaders/partitions.bin"}));
        for (const HttpsTestServer::Request &request : h.server().requests()) {
            QCOMPARE(request.method, QByteArray("GET"));
            QVERIFY(request.body.isEmpty());
        }
        for (int i = 0; i < 4; ++i)
            QCOMPARE(readFile(h.filePath(imageFiles.at(i))), newBody(i));

        const QString d = h.directory();
        const QStringList expected{
            "earlier line",
            "Starting firmware download...",
            "Saving file...",
            "Saved in " + d + "/firmware.bin",
            "Starting boot partition download...",
            "Saving file...",
            "Saved in " + d + "/boot_app0.bin",
            "Starting bootloader download...",
            "Saving file...",
            "Saved in " + d + "/bootloader_dio_40m.bin",
            "Starting partitions download...",
            "Saving file...",
            "Saved in " + d + "/partitions.bin",
        };
        QCOMPARE(h.log().lines(), expected);
        // Every line is published except the quiet first one.
        QCOMPARE(notified.count(), expected.size() - 2);
        QCOMPARE(h.testStore().printedLines(), QStringList{});
        // Nothing but the four images is left behind (no temporary files).
        QCOMPARE(QDir(d).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"boot_app0.bin", "bootloader_dio_40m.bin", "firmware.bin", "partitions.bin"}));
    }

    // Most servers keep a connection open for the next request, and to a far server
    // every new one costs a TCP and a TLS handshake before its first byte. The images,
    // the tool after them and the next run's images all come over the first connection.
    void theRunsDownloadsShareOneConnection() {
        Harness h;
        QVERIFY(h.listening());
        if (h.server().behindTlsFront())
            QSKIP("the server counts the TLS front's connections to it, not the client's");
        h.server().setKeepsConnectionsAlive(true);
        QMap<QByteArray, Response> routes = newImageRoutes();
        routes.insert("/utils/linux/flasher", Response::ok("tool"));
        h.server().setRoutes(routes);
        for (const QString step : {"Download Files", "Download Tools", "Download Files"}) {
            const auto outcome = h.run(step);
            QVERIFY(outcome);
            QVERIFY2(outcome->ok(), qPrintable(outcomeText(*outcome)));
        }
        QCOMPARE(h.server().requests().size(), 9);
        QCOMPARE(h.server().connectionsAccepted(), 1);
    }

    void theFirstLineIsWrittenQuietlyBeforeAnyWait() {
        Harness h;
        QVERIFY(h.listening());
        h.server().setHandler([](const HttpsTestServer::Request &) {
            Response r;
            r.hang = true;
            return r;
        });
        QSignalSpy notified(&h.log(), &CommandLog::changed);
        for (const QString &stepName : {QStringLiteral("Download Files"), QStringLiteral("Download Tools")}) {
            ActionItem *step = nullptr;
            for (ActionItem *item : h.testStore().store().operationPages()->page(QStringLiteral("flash"))->actions()->items())
                if (item->name() == stepName)
                    step = item;
            QVERIFY(step);
            h.log().clear();
            notified.clear();
            step->run(StepContext{h.testStore().store().serialProvider()->portName(), &h.log()}, [](StepOutcome) {});
            QCOMPARE(h.log().lines(),
                     QStringList{stepName == "Download Files" ? "Starting firmware download..."
                                                              : "Starting download..."});
            QCOMPARE(notified.count(), 0);
        }
    }

    void statusOtherThan200_data() {
        QTest::addColumn<int>("failingRequest"); // 0-based index into the four images
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QString>("expectedEntry");
        QTest::addColumn<bool>("offersHttp2"); // the server offers "h2" beside "http/1.1"
        // Content-Length announced for the error page, which is sent whole and then the
        // connection closes; 0: its own length.
        QTest::addColumn<qint64>("announcedLength");

        QTest::newRow("404 on the second image")
            << 1 << 404 << QByteArray("Not Found") << "Error downloading file. Code 404\n\nDetails: Not Found"
            << false << qint64(0);
        // HTTP/2 has no reason phrase: the download must not take the offer.
        QTest::newRow("404 from a server that offers HTTP/2")
            << 1 << 404 << QByteArray("Not Found") << "Error downloading file. Code 404\n\nDetails: Not Found"
            << true << qint64(0);
        QTest::newRow("201 on the first")
            << 0 << 201 << QByteArray("Created") << "Error downloading file. Code 201\n\nDetails: Created"
            << false << qint64(0);
        QTest::newRow("206 on the last")
            << 3 << 206 << QByteArray("Partial Content")
            << "Error downloading file. Code 206\n\nDetails: Partial Content" << false << qint64(0);
        QTest::newRow("204 on the third")
            << 2 << 204 << QByteArray("No Content")
            << "Error downloading file. Code 204\n\nDetails: No Content" << false << qint64(0);
        QTest::newRow("500") << 0 << 500 << QByteArray("Internal Server Error")
                             << "Error downloading file. Code 500\n\nDetails: Internal Server Error" << false
                             << qint64(0);
        QTest::newRow("redirect without a location")
            << 0 << 302 << QByteArray("Found") << "Error downloading file. Code 302\n\nDetails: Found"
            << false << qint64(0);
        QTest::newRow("reason phrase with a placeholder")
            << 0 << 404 << QByteArray("Gone %1 away")
            << "Error downloading file. Code 404\n\nDetails: Gone %1 away" << false << qint64(0);
        QTest::newRow("empty reason phrase")
            << 1 << 404 << QByteArray() << "Error downloading file. Code 404\n\nDetails: " << false
            << qint64(0);
        // Only a 200 answer's body is a file: an error page announced larger than any
        // file still shows the server's status, not the size line.
        QTest::newRow("404 announcing a body over 128 MiB")
            << 1 << 404 << QByteArray("Not Found") << "Error downloading file. Code 404\n\nDetails: Not Found"
            << false << sizeLimit + 1;
    }

    void statusOtherThan200() {
        QFETCH(int, failingRequest);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QString, expectedEntry);
        QFETCH(bool, offersHttp2);
        QFETCH(qint64, announcedLength);

        Harness h;
        QVERIFY(h.listening());
        h.server().setOffersHttp2(offersHttp2);
        Response failing = Response::withStatus(status, reason, "error page");
        if (announcedLength > 0) {
            failing.announcedLength = announcedLength;
            failing.cutAfterBodyBytes = failing.body.size();
        }
        QMap<QByteArray, Response> routes;
        for (int i = 0; i < 4; ++i)
            routes.insert(imagePaths.at(i).toUtf8(),
                          i == failingRequest ? failing : Response::ok(newBody(i)));
        h.server().setRoutes(routes);
        QVERIFY(QDir().mkpath(h.directory()));
        for (const QString &name : imageFiles)
            writeFile(h.filePath(name), "old");
        h.log().publish(QStringLiteral("> Starting Download Files"));

        const auto outcome = h.run(QStringLiteral("Download Files"));
        QVERIFY(outcome);
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->failure().kind, StepFailure::Kind::Refusal);
        QCOMPARE(h.log().lines().join(" | "), expectedEntry);
        QCOMPARE(h.server().requests().size(), failingRequest + 1);
        for (const HttpsTestServer::Request &request : h.server().requests())
            QVERIFY2(request.protocol != "h2", request.path.constData());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(readFile(h.filePath(imageFiles.at(i))),
                     i < failingRequest ? newBody(i) : QByteArray("old"));
    }

    void emptyBodyIsSavedAsAnEmptyFile() {
        Harness h;
        QVERIFY(h.listening());
        h.server().setRoutes({{"/utils/linux/flasher", Response::ok({})}});
        QVERIFY(QDir().mkpath(h.directory()));
        writeFile(h.filePath("flasher"), "old tool");

        const auto outcome = h.run(QStringLiteral("Download Tools"));
        QVERIFY(outcome && outcome->ok());
        QCOMPARE(readFile(h.filePath("flasher")), QByteArray());
    }

#ifdef Q_OS_UNIX
    // A symbolic link in the support folder (left by a user, a backup tool, anyone) is
    // replaced by the download: what it points to stays as it was, and a link that
    // points nowhere creates nothing outside the folder.
    void aLinkInTheSupportFolderIsReplacedNotFollowed_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("linkName");
        QTest::addColumn<bool>("targetExists"); // false: the link dangles
        QTest::newRow("firmware.bin to the user's document") << "Download Files"
                                                             << "firmware.bin" << true;
        QTest::newRow("partitions.bin to the user's document") << "Download Files"
                                                               << "partitions.bin" << true;
        QTest::newRow("flasher to the user's own program") << "Download Tools"
                                                           << "flasher" << true;
        QTest::newRow("firmware.bin dangling") << "Download Files"
                                               << "firmware.bin" << false;
        QTest::newRow("flasher dangling") << "Download Tools"
                                          << "flasher" << false;
    }

    void aLinkInTheSupportFolderIsReplacedNotFollowed() {
        QFETCH(QString, step);
        QFETCH(QString, linkName);
        QFETCH(bool, targetExists);
        Harness h;
        QVERIFY(h.listening());
        QMap<QByteArray, Response> routes = newImageRoutes();
        routes.insert("/utils/linux/flasher", Response::ok("tool bytes"));
        h.server().setRoutes(routes);
        QVERIFY(QDir().mkpath(h.directory()));

        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString target = elsewhere.filePath(QStringLiteral("user's file"));
        const QFileDevice::Permissions targetPermissions =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
            QFile::ReadOther | QFile::ExeOther;
        if (targetExists) {
            writeFile(target, "the user's own bytes");
            QVERIFY(QFile::setPermissions(target, targetPermissions));
        }
        QVERIFY(QFile::link(target, h.filePath(linkName)));

        const auto outcome = h.run(step);
        QVERIFY(outcome);
        QVERIFY2(outcome->ok(), qPrintable(h.log().lines().join(" | ")));

        const QFileInfo saved(h.filePath(linkName));
        QVERIFY2(!saved.isSymLink(), "the link is still there: the file was written through it");
        QVERIFY(saved.isFile());
        const int image = imageFiles.indexOf(linkName);
        QCOMPARE(readFile(saved.filePath()), image >= 0 ? newBody(image) : QByteArray("tool bytes"));
        if (targetExists) {
            QCOMPARE(readFile(target), QByteArray("the user's own bytes"));
            QCOMPARE(QFile::permissions(target) & 0x7077, targetPermissions); // owner, group, others
        } else {
            QVERIFY2(!QFileInfo::exists(target), "a file was made outside the support folder");
        }
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
                 targetExists ? QStringList{"user's file"} : QStringList{});
        QStringList expected = step == "Download Files" ? imageFiles : QStringList{"flasher"};
        expected.sort();
        QCOMPARE(QDir(h.directory()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                 expected);
    }
#endif

    void downloadToolsPerPlatform_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QByteArray>("requestPath");
        QTest::addColumn<QString>("fileName");
        // <temp> stands for the temporary folder that holds "support dir", in the row's form.
        QTest::addColumn<QString>("savedLine");
        QTest::newRow("linux") << false << QByteArray("/utils/linux/flasher") << "flasher"
                               << "Saved in <temp>/support dir/flasher";
        QTest::newRow("windows") << true << QByteArray("/utils/windows/flasher.exe") << "flasher.exe"
                                 << "Saved in <temp>\\support dir\\flasher.exe";
    }

    void downloadToolsPerPlatform() {
        QFETCH(bool, windows);
        QFETCH(QByteArray, requestPath);
        QFETCH(QString, fileName);
        QFETCH(QString, savedLine);
        const PlatformDescription platform =
            windows ? PlatformDescription::forWindows() : PlatformDescription::forLinux();
        Harness h(platform);
        QVERIFY(h.listening());
        h.server().setRoutes({{requestPath, Response::ok("tool bytes")}});
        // An earlier tool with wider rights gets the owner-only rights of a fresh download.
        QVERIFY(QDir().mkpath(h.directory()));
        writeFile(h.filePath(fileName), "old tool");
        QVERIFY(QFile::setPermissions(h.filePath(fileName), QFile::ReadOwner | QFile::WriteOwner |
                                                                QFile::ReadGroup | QFile::ReadOther |
                                                                QFile::ExeOther));

        const auto outcome = h.run(QStringLiteral("Download Tools"));
        QVERIFY(outcome);
        QVERIFY2(outcome->ok(), qPrintable(outcomeText(*outcome)));
        QCOMPARE(h.server().requestedPaths(), QList<QByteArray>{requestPath});
        QCOMPARE(readFile(h.filePath(fileName)), QByteArray("tool bytes"));
#ifndef Q_OS_WIN // Windows files have no mode bits: what runs is told by its name
        QCOMPARE(QFile::permissions(h.filePath(fileName)) & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
        QString temp = QFileInfo(h.directory()).path();
        if (windows)
            temp.replace(QLatin1Char('/'), QLatin1Char('\\'));
        savedLine.replace(QStringLiteral("<temp>"), temp);
        QCOMPARE(h.log().lines(), (QStringList{"Starting download...", "Saving file...", savedLine}));
    }

    void flasherDigest_data() {
        QTest::addColumn<QString>("configured"); // "<match>" stands for the body's real digest
        QTest::addColumn<bool>("saved");
        // 0: a short body; else one this large, coming in pieces, which the step takes
        // (and writes, and adds to the digest) in more than one go while it arrives.
        QTest::addColumn<int>("largeBodyBytes");
        QTest::newRow("no check configured") << "" << true << 0;
        QTest::newRow("matching digest") << "<match>" << true << 0;
        QTest::newRow("matching digest in upper case") << "<MATCH>" << true << 0;
        QTest::newRow("other digest") << QString(64, QLatin1Char('0')) << false << 0;
        QTest::newRow("matching digest, body taken in pieces") << "<match>" << true << 9 * 1024 * 1024 + 7;
        QTest::newRow("other digest, body taken in pieces")
            << QString(64, QLatin1Char('0')) << false << 9 * 1024 * 1024 + 7;
    }

    void flasherDigest() {
        QFETCH(QString, configured);
        QFETCH(bool, saved);
        QFETCH(int, largeBodyBytes);
        QByteArray body("the real tool");
        if (largeBodyBytes > 0) {
            // No two pieces alike, so a piece counted twice or left out changes the digest.
            body.resize(largeBodyBytes);
            for (int i = 0; i < largeBodyBytes; ++i)
                body[i] = char((i * 7 + i / 4093) % 251);
        }
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
        configured.replace(QStringLiteral("<match>"), digest);
        configured.replace(QStringLiteral("<MATCH>"), digest.toUpper());

        Harness h;
        QVERIFY(h.listening());
        h.configure(h.server().hostAndPort(), configured);
        Response answer = Response::ok(body);
        if (largeBodyBytes > 0) {
            // Paced, so that more than one take's worth arrives before the end.
            answer.pieces = 4;
            answer.pieceInterval = std::chrono::milliseconds(60);
        }
        h.server().setRoutes({{"/utils/linux/flasher", answer}});
        QVERIFY(QDir().mkpath(h.directory()));
        writeFile(h.filePath("flasher"), "earlier tool");

        const auto outcome = h.run(QStringLiteral("Download Tools"));
        QVERIFY(outcome);
        if (saved) {
            QVERIFY2(outcome->ok(), qPrintable(outcomeText(*outcome) + " | " + h.log().lines().join(" | ")));
            QCOMPARE(readFile(h.filePath("flasher")), body);
        } else {
            // Not a failure of the transfer: the runner shows it as an error line.
            QVERIFY2(!outcome->ok() && outcome->failure().kind == StepFailure::Kind::Error,
                     qPrintable(h.log().lines().join(" | ")));
            QVERIFY2(outcome->failure().reason.contains("TESSARO_FLASHER_SHA256"),
                     qPrintable(outcomeText(*outcome)));
            QVERIFY(!outcome->failure().reason.contains('\n'));
            QCOMPARE(readFile(h.filePath("flasher")), QByteArray("earlier tool"));
            QCOMPARE(h.log().lines(),
                     (QStringList{"Starting download...", "Error: " + outcome->failure().reason}));
            QCOMPARE(QDir(h.directory()).entryList(QDir::Files | QDir::Hidden), QStringList{"flasher"});
        }
    }

    void settingErrorsStopBeforeAnyRequest_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("host"); // "<server>": the test server
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("namedVariable");
        QTest::newRow("files, no host") << "Download Files"
                                        << ""
                                        << ""
                                        << "TESSARO_FIRMWARE_HOST";
        QTest::newRow("tools, no host") << "Download Tools"
                                        << ""
                                        << ""
                                        << "TESSARO_FIRMWARE_HOST";
        QTest::newRow("files, host with a path") << "Download Files"
                                                 << "example.com/evil"
                                                 << ""
                                                 << "TESSARO_FIRMWARE_HOST";
        QTest::newRow("tools, malformed digest") << "Download Tools"
                                                 << "<server>"
                                                 << "abc"
                                                 << "TESSARO_FLASHER_SHA256";
        QTest::newRow("files, idle limit not a number") << "Download Files"
                                                        << "<server>"
                                                        << "<idle:soon>"
                                                        << "TESSARO_NETWORK_IDLE_TIMEOUT_S";
        QTest::newRow("tools, idle limit zero") << "Download Tools"
                                                << "<server>"
                                                << "<idle:0>"
                                                << "TESSARO_NETWORK_IDLE_TIMEOUT_S";
    }

    void settingErrorsStopBeforeAnyRequest() {
        QFETCH(QString, step);
        QFETCH(QString, host);
        QFETCH(QString, sha256);
        QFETCH(QString, namedVariable);
        Harness h;
        QVERIFY(h.listening());
        const QString resolvedHost = host == "<server>" ? h.server().hostAndPort() : host;
        if (sha256.startsWith("<idle:"))
            h.configure(resolvedHost, {}, sha256.mid(6).chopped(1));
        else
            h.configure(resolvedHost, sha256);

        const auto outcome = h.run(step);
        QVERIFY(outcome);
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->failure().kind, StepFailure::Kind::Error);
        QVERIFY2(outcome->failure().reason.contains(namedVariable), qPrintable(outcomeText(*outcome)));
        QCOMPARE(h.server().requests().size(), 0);
    }

    void redirects_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("hops");      // for each file the step fetches
        QTest::addColumn<bool>("relative"); // Location given as a path on the same server
        QTest::addColumn<bool>("followed");
        QTest::addColumn<int>("requests");
        // The sixth hop is never asked for.
        QTest::newRow("one") << "Download Tools" << 1 << false << true << 2;
        QTest::newRow("one, relative") << "Download Tools" << 1 << true << true << 2;
        QTest::newRow("five") << "Download Tools" << 5 << false << true << 6;
        QTest::newRow("six") << "Download Tools" << 6 << false << false << 6;
        // The cap counts the hops of one file, not of the whole step.
        QTest::newRow("files, two for each image") << "Download Files" << 2 << false << true << 12;
    }

    void redirects() {
        QFETCH(QString, step);
        QFETCH(int, hops);
        QFETCH(bool, relative);
        QFETCH(bool, followed);
        QFETCH(int, requests);
        Harness h;
        QVERIFY(h.listening());
        const bool tools = step == "Download Tools";
        const QStringList startPaths = tools ? QStringList{"/utils/linux/flasher"} : imagePaths;
        const QStringList files = tools ? QStringList{"flasher"} : imageFiles;
        QMap<QByteArray, Response> routes;
        for (int file = 0; file < startPaths.size(); ++file) {
            QByteArray from = startPaths.at(file).toUtf8();
            for (int hop = 1; hop <= hops; ++hop) {
                const QByteArray to = "/hop" + QByteArray::number(file) + "-" + QByteArray::number(hop);
                routes.insert(from, Response::redirect(
                                        relative ? to : h.server().url(QString::fromLatin1(to)).toEncoded()));
                from = to;
            }
            routes.insert(from, Response::ok(newBody(file)));
        }
        h.server().setRoutes(routes);
        QVERIFY(QDir().mkpath(h.directory()));
        for (const QString &name : files)
            writeFile(h.filePath(name), "old");

        const auto outcome = h.run(step);
        QVERIFY(outcome);
        QVERIFY2(outcome->ok() == followed, qPrintable(outcomeText(*outcome)));
        QCOMPARE(h.server().requests().size(), requests);
        if (followed) {
            for (int file = 0; file < files.size(); ++file)
                QCOMPARE(readFile(h.filePath(files.at(file))), newBody(file));
        } else {
            QVERIFY(!outcome->ok());
            QCOMPARE(outcome->failure().kind, StepFailure::Kind::Reason);
            QCOMPARE(readFile(h.filePath("flasher")), QByteArray("old"));
            QCOMPARE(h.log().lines(), (QStringList{"Starting download...",
                                                   "Could not download /utils/linux/flasher: more than 5 redirects"}));
        }
    }

    void redirectFromHttpsToHttpIsRefused() {
        Harness h;
        QVERIFY(h.listening());
        HttpsTestServer plain(HttpsTestServer::Transport::Plain);
        QVERIFY(plain.listen());
        plain.setRoutes({{"/flasher", Response::ok("tool over plain http")}});
        h.server().setRoutes(
            {{"/utils/linux/flasher", Response::redirect(plain.url("/flasher").toEncoded())}});
        QVERIFY(QDir().mkpath(h.directory()));
        writeFile(h.filePath("flasher"), "old tool");

        const auto outcome = h.run(QStringLiteral("Download Tools"));
        QVERIFY(outcome);
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->failure().kind, StepFailure::Kind::Reason);
        QCOMPARE(plain.requests().size(), 0);
        QCOMPARE(readFile(h.filePath("flasher")), QByteArray("old tool"));
        QCOMPARE(h.log().lines(),
                 (QStringList{"Starting download...", "Could not download /utils/linux/flasher: the server "
                                                      "redirected to " +
                                                          plain.url("/flasher").toString() + ", which is not HTTPS"}));
    }

    // The file is written while a 200 answer's body comes, next to the old one; no other
    // answer's body is ever written anywhere, however long it takes to arrive.
    void onlyA200AnswerIsWrittenWhileItArrives_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<bool>("written"); // a file besides the old one while the body came
        QTest::newRow("200") << 200 << 3000 << true;
        QTest::newRow("redirect") << 302 << 3000 << false;
        QTest::newRow("404") << 404 << 3000 << false;
        // Many times what the step takes at once, so that pieces of it are taken while it
        // comes, as a 200 answer's are.
        QTest::newRow("404 of 4 MiB") << 404 << 4 * 1024 * 1024 << false;
    }

    void onlyA200AnswerIsWrittenWhileItArrives() {
        QFETCH(int, status);
        QFETCH(int, bodyBytes);
        QFETCH(bool, written);
        Harness h;
        QVERIFY(h.listening());
        Response slow = status == 302 ? Response::redirect(h.server().url("/moved").toEncoded())
                                      : Response::withStatus(status, status == 200 ? "OK" : "Not Found");
        slow.body = QByteArray(bodyBytes, 'b');
        slow.pieces = 4;
        slow.pieceInterval = std::chrono::milliseconds(150);
        h.server().setRoutes({{"/utils/linux/flasher", slow},
                              {"/moved", Response::withStatus(404, "Not Found", "moved and gone")}});
        QVERIFY(QDir().mkpath(h.directory()));
        writeFile(h.filePath("flasher"), "old tool");

        bool seen = false;
        const auto outcome = h.runWhileLooking(QStringLiteral("Download Tools"), [&] {
            seen = seen || !filesBeingWritten(h.directory(), "flasher").isEmpty();
        });
        QVERIFY2(outcome, "the download never ended");
        QCOMPARE(outcome->ok(), status == 200);
        QCOMPARE(seen, written);
        QCOMPARE(readFile(h.filePath("flasher")), status == 200 ? slow.body : QByteArray("old tool"));
        QCOMPARE(filesBeingWritten(h.directory(), "flasher"), QList<qint64>{});
    }

    // A download still going when its owner goes (the program ends) is dropped, and takes
    // the part of the file it has written with it; the old file stays as it was.
    void aDownloadDroppedMidwayLeavesTheOldFile() {
        Harness h;
        QVERIFY(h.listening());
        Response slow = Response::ok(QByteArray(12 * 1024 * 1024, 'n'));
        slow.pieces = 4;
        // Far apart, so that the partial file stands for seconds: a machine too busy to
        // read for a while must not get the whole body in one go before anyone looks.
        slow.pieceInterval = std::chrono::seconds(5);
        h.server().setRoutes({{"/utils/linux/flasher", slow}});
        QVERIFY(QDir().mkpath(h.directory()));
        writeFile(h.filePath("flasher"), "old tool");

        auto runs = std::make_unique<StepRuns>();
        bool completed = false;
        DownloadRequest tool{"/utils/linux/flasher", "flasher", {}};
        tool.executable = true;
        (new DownloadJob(HttpsServer{h.server().hostAndPort()}, {tool}, &h.log(), PlatformDescription::forLinux(),
                         SupportDirectory(h.directory()), [&completed](StepOutcome) { completed = true; },
                         runs.get()))
            ->start();
        // The first of the four pieces is in: more than the step takes at once, so part of
        // the body is on the disk.
        const auto partlyWritten = [&] {
            const QList<qint64> sizes = filesBeingWritten(h.directory(), "flasher");
            return sizes.size() == 1 && sizes.constFirst() > 0;
        };
        QVERIFY2(waitUntil(partlyWritten, std::chrono::minutes(1)),
                 "no part of the file was written while it came");
        QVERIFY(!completed);

        runs.reset();
        QCOMPARE(filesBeingWritten(h.directory(), "flasher"), QList<qint64>{});
        QCOMPARE(besides(h.directory(), "flasher"), QStringList{});
        QCOMPARE(readFile(h.filePath("flasher")), QByteArray("old tool"));
        QVERIFY(!completed);
    }

    // Every image of "Download Files" goes to the disk while it arrives, not only the first.
    void everyImageIsWrittenWhileItArrives_data() {
        QTest::addColumn<int>("slowImage");
        QTest::newRow("firmware") << 0;
        QTest::newRow("bootloader, the third") << 2;
        QTest::newRow("partitions, the last") << 3;
    }

    void everyImageIsWrittenWhileItArrives() {
        QFETCH(int, slowImage);
        Harness h;
        QVERIFY(h.listening());
        QMap<QByteArray, Response> routes = newImageRoutes();
        Response slow = Response::ok(QByteArray(4 * 1024 * 1024, 's'));
        slow.pieces = 4;
        slow.pieceInterval = std::chrono::milliseconds(150);
        routes.insert(imagePaths.at(slowImage).toUtf8(), slow);
        h.server().setRoutes(routes);
        h.putOldImages();

        // Whether a part of the slow image, more than nothing and less than all, was on
        // the disk while it was the one asked for.
        bool partSeen = false;
        const auto outcome = h.runWhileLooking(QStringLiteral("Download Files"), [&] {
            if (h.server().requests().size() == slowImage + 1)
                for (const qint64 size : filesBeingWritten(h.directory(), imageFiles))
                    partSeen = partSeen || (size > 0 && size < slow.body.size());
        });
        QVERIFY2(outcome, "the download never ended");
        QVERIFY2(outcome->ok(), qPrintable(h.log().lines().join(" | ")));
        QVERIFY2(
            partSeen,
            qPrintable(
                QStringLiteral("no part of %1 was on the disk while it came").arg(imageFiles.at(slowImage))));
        QCOMPARE(readFile(h.filePath(imageFiles.at(slowImage))), slow.body);
    }

    // A step that fails midway has removed what it wrote by the time it says it ended:
    // whatever the completion starts next finds the folder as it was.
    void theHalfWrittenFileIsGoneWhenTheStepEnds_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("connection closed after 3 of 4 MiB") << "short";
        QTest::newRow("whole, but with the wrong digest") << "digest";
    }

    void theHalfWrittenFileIsGoneWhenTheStepEnds() {
        QFETCH(QString, fault);
        Harness h;
        QVERIFY(h.listening());
        Response tool = Response::ok({});
        tool.generatedBodyBytes = 3 * 1024 * 1024;
        if (fault == "short")
            tool.announcedLength = 4 * 1024 * 1024;
        else
            h.configure(h.server().hostAndPort(), QString(64, QLatin1Char('0')));
        h.server().setRoutes({{"/utils/linux/flasher", tool}});
        QVERIFY(QDir().mkpath(h.directory()));
        writeFile(h.filePath("flasher"), "old tool");

        const ActionItem *step =
            findStep(h.testStore().store().operationPages()->page(QStringLiteral("flash"))->actions(), QStringLiteral("Download Tools"));
        QVERIFY(step);
        struct AtTheEnd {
            std::optional<StepOutcome> outcome;
            QList<qint64> beingWritten;
            QStringList entries;
        };
        auto end = std::make_shared<AtTheEnd>();
        const QString directory = h.directory();
        step->run(StepContext{h.testStore().store().serialProvider()->portName(), &h.log()},
                  [end, directory](StepOutcome o) {
                      end->beingWritten = filesBeingWritten(directory, "flasher");
                      end->entries = QDir(directory).entryList(QDir::Files | QDir::Hidden);
                      end->outcome = o;
                  });
        QVERIFY2(waitUntil([&] { return end->outcome.has_value(); }, std::chrono::minutes(1)),
                 "the download never ended");
        QVERIFY2(!end->outcome->ok(), qPrintable(h.log().lines().join(" | ")));
        QCOMPARE(end->beingWritten, QList<qint64>{});
        QCOMPARE(end->entries, QStringList{"flasher"});
        QCOMPARE(readFile(h.filePath("flasher")), QByteArray("old tool"));
    }

    // Errors of the transfer or the disk: false, the log keeps what it had, and one
    // line names the file and the cause the network or the file system gave.
    void failuresSayWhy_data() {
        QTest::addColumn<QString>("fault");
        // <d> stands for the support directory; a '*' in the last line for the text that
        // Qt, OpenSSL or the system words in its own way.
        QTest::addColumn<QStringList>("expectedLines");
        QTest::addColumn<QStringList>("replacedImages");

        const QString firmwareRequest = QStringLiteral("Starting firmware download...");
        // "Saved in" follows only once the file is in place: a save that fails has none.
        const QStringList savingFirstImage{firmwareRequest, "Saving file..."};
        const QStringList throughFirstImage = savingFirstImage + QStringList{"Saved in <d>/firmware.bin"};
        const QStringList throughSecondImage = throughFirstImage + QStringList{"Starting boot partition download...",
                                                                               "Saving file...",
                                                                               "Saved in <d>/boot_app0.bin"};

        QTest::newRow("refused port")
            << "down" << QStringList{firmwareRequest, "Could not download /firmware.bin: connection refused"}
            << QStringList{};
        QTest::newRow("certificate from an untrusted authority")
            << "untrusted"
            << QStringList{firmwareRequest,
                           "Could not download /firmware.bin: the server's certificate is not trusted (*)"}
            << QStringList{};
        QTest::newRow("no TLS at the server")
            << "plain"
            << QStringList{firmwareRequest, "Could not download /firmware.bin: the secure connection failed (*)"}
            << QStringList{};
        QTest::newRow("connection cut mid-body on the first image")
            << "cut0"
            << QStringList{firmwareRequest, "Could not download /firmware.bin: the transfer broke off (the server "
                                            "closed the connection)"}
            << QStringList{};
        // Several MiB of it were already written next to the old image when it broke off.
        QTest::newRow("connection closed after 9 of 12 MiB of the first image")
            << "short0"
            << QStringList{firmwareRequest, "Could not download /firmware.bin: the transfer broke off (the server "
                                            "closed the connection)"}
            << QStringList{};
        QTest::newRow("connection cut mid-body on the third image")
            << "cut2"
            << throughSecondImage + QStringList{"Starting bootloader download...",
                                                "Could not download /bootloaders/bootloader_dio_40m.bin: the "
                                                "transfer broke off (the server closed the connection)"}
            << QStringList{"firmware.bin", "boot_app0.bin"};
        QTest::newRow("image cannot be written")
            << "unwritable" << savingFirstImage + QStringList{"Could not save firmware.bin: *"}
            << QStringList{};
        QTest::newRow("support directory blocked by a file")
            << "nodir"
            << QStringList{firmwareRequest, "Saving file...",
                           "Cannot create the support directory <d>/not a directory: *"}
            << QStringList{};
        QTest::newRow("read-only support directory")
            << "mount-readonly" << savingFirstImage + QStringList{"Could not save firmware.bin: *"}
            << QStringList{};
        QTest::newRow("full file system")
            << "mount-full"
            << savingFirstImage + QStringList{"Could not save firmware.bin: no space left on the device"}
            << QStringList{};
        // The new image fails partway through its write; the old one stays whole.
        QTest::newRow("disk fills while the image is written")
            << "full0"
            << savingFirstImage + QStringList{"Could not save firmware.bin: no space left on the device"}
            << QStringList{};
        QTest::newRow("file size limit reached while the image is written")
            << "fsize0" << savingFirstImage + QStringList{"Could not save firmware.bin: *"} << QStringList{};
        // Refused at the headers: the server sends one byte of its announced body and
        // waits, so only an early refusal ends the step with the line.
        QTest::newRow("first image announced larger than the limit")
            << "huge-announced0" << QStringList{firmwareRequest, "/firmware.bin is larger than 128 MiB"}
            << QStringList{};
        QTest::newRow("third image over the limit, length not announced")
            << "huge-streamed2"
            << throughSecondImage + QStringList{"Starting bootloader download...",
                                                "/bootloaders/bootloader_dio_40m.bin is larger than 128 MiB"}
            << QStringList{"firmware.bin", "boot_app0.bin"};
        QTest::newRow("server silent from the start (no TLS handshake)")
            << "silent-connection"
            << QStringList{firmwareRequest, "Could not download /firmware.bin: nothing received for 1 s"}
            << QStringList{};
        QTest::newRow("server silent after the second request")
            << "silent-answer1"
            << throughFirstImage + QStringList{"Starting boot partition download...",
                                               "Could not download /bootloaders/boot_app0.bin: nothing received for 1 s"}
            << QStringList{"firmware.bin"};
        // Exactly the limit is not refused at the headers; the silence ends it.
        QTest::newRow("first image announced at the limit, silent mid-body")
            << "silent-body0" << QStringList{firmwareRequest, "Could not download /firmware.bin: nothing received for 1 s"}
            << QStringList{};
    }

    void failuresSayWhy() {
        QFETCH(QString, fault);
        QFETCH(QStringList, expectedLines);
        QFETCH(QStringList, replacedImages);

        Harness h;
        QVERIFY(h.listening());
        ClearTextServer clearText;
        SilentServer silent;
        HttpsTestServer untrusted(HttpsTestServer::Transport::TlsUntrusted);
        QMap<QByteArray, Response> routes = newImageRoutes();
        // The faulty answer for the image whose index ends the fault's name.
        Response faulty = Response::ok(newBody(fault.right(1).toInt()));
        if (fault.startsWith("cut")) {
            faulty.cutAfterBodyBytes = 100;
        } else if (fault.startsWith("short")) {
            faulty.announcedLength = 12 * 1024 * 1024;
            faulty.generatedBodyBytes = 9 * 1024 * 1024;
        } else if (fault.startsWith("huge-announced")) {
            faulty.body = "x";
            faulty.announcedLength = sizeLimit + 1;
        } else if (fault.startsWith("huge-streamed")) {
            // Under Wine the last bytes of a body that the server ends by closing now and
            // then never reach the client (seen as a body of 128 MiB or less, taken whole),
            // and a body without a length cannot show that: there the body goes well past
            // the limit, so that the refusal comes before its end.
            faulty.generatedBodyBytes = sizeLimit + (HttpsTestServer::runsUnderWine() ? 8 * 1024 * 1024 : 1);
        } else if (fault.startsWith("silent-answer")) {
            faulty.hang = true;
        } else if (fault.startsWith("silent-body")) {
            faulty.announcedLength = sizeLimit;
        } else if (fault.startsWith("full") || fault.startsWith("fsize")) {
            faulty.body = QByteArray(1024 * 1024, 'n'); // four times what the disk or the limit takes
        }
        if (fault.at(fault.size() - 1).isDigit())
            routes.insert(imagePaths.at(fault.right(1).toInt()).toUtf8(), faulty);
        // More than the small file system below can hold.
        if (fault == "mount-full")
            routes.insert(imagePaths.at(0).toUtf8(), Response::ok(QByteArray(512 * 1024, 'f')));
        h.server().setRoutes(routes);
        // A streamed body keeps the connection busy; on a loaded machine the server may
        // still pause for longer than the short limit, which is not what the row is about.
        if (fault.startsWith("silent") || fault.startsWith("huge-announced"))
            h.configure(h.server().hostAndPort(), {}, shortIdleTimeout);

        std::optional<SmallFileSystem> mounted;
        if (fault.startsWith("mount")) {
            QVERIFY(QDir().mkpath(h.directory()));
            mounted.emplace(h.directory());
            if (!mounted->isMounted())
                QSKIP("mounting needs a mount namespace; ctest runs this row in one (tst_downloads_mounted)");
        }
        h.putOldImages();
        if (fault == "mount-readonly")
            QVERIFY(mounted->makeReadOnly());

        if (fault == "down") {
            h.configure(closedHost());
        } else if (fault == "untrusted") {
            untrusted.setRoutes(newImageRoutes());
            QVERIFY(untrusted.listen());
            h.configure(untrusted.hostAndPort());
        } else if (fault == "plain") {
            if (HttpsTestServer::runsUnderWine())
                QSKIP("Wine's TLS client waits forever on a server that answers its hello in "
                      "the clear and closes");
            QVERIFY(clearText.listen(QHostAddress::LocalHost, 0));
            h.configure(clearText.hostAndPort());
        } else if (fault == "silent-connection") {
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            h.configure(silent.hostAndPort(), {}, shortIdleTimeout);
        } else if (fault == "unwritable") {
            // A directory where the image should go: no file can take its place.
            QVERIFY(QFile::remove(h.filePath("firmware.bin")));
            QVERIFY(QDir().mkpath(h.filePath("firmware.bin")));
        } else if (fault == "nodir") {
            const QString blocker = h.filePath("not a directory");
            writeFile(blocker, "x");
            h.useSupportDirectory(blocker);
        }
        // Declared after the harness: unmounted before its folder goes.
        std::optional<SmallFilesystem> smallDisk;
        std::optional<FileSizeLimit> fileSizeLimit;
        if (fault == "full0") {
            smallDisk.emplace(h.directory());
            if (!smallDisk->mounted())
                QSKIP(qPrintable(smallDisk->whyNot()));
            h.putOldImages(); // onto the small disk
        } else if (fault == "fsize0") {
#ifdef Q_OS_UNIX
            fileSizeLimit.emplace();
#else
            QSKIP("no limit on the size of a process's files here");
#endif
        }

        const auto outcome = h.run(QStringLiteral("Download Files"));
        fileSizeLimit.reset();
        QVERIFY(outcome);
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->failure().kind, StepFailure::Kind::Reason);
        expectedLines.replaceInStrings(QStringLiteral("<d>"), h.directory());
        if (fault == "nodir") // a folder the program names is named as the system writes it
            expectedLines.last() = QDir::toNativeSeparators(expectedLines.last());
        const QStringList lines = h.log().lines();
        QCOMPARE(lines.mid(0, lines.size() - 1).join(" | "), expectedLines.mid(0, expectedLines.size() - 1).join(" | "));
        QVERIFY2(matchesLinePattern(lines.value(lines.size() - 1), expectedLines.constLast()), qPrintable(lines.join(" | ")));
        QVERIFY(!lines.constLast().contains('\n'));
        for (int i = 0; i < 4; ++i) {
            const QString name = imageFiles.at(i);
            if (fault == "unwritable" && name == "firmware.bin")
                continue;
            const QByteArray expected = replacedImages.contains(name) ? newBody(i) : QByteArray("old");
            const QByteArray saved = readFile(h.filePath(name));
            QVERIFY2(saved == expected,
                     qPrintable(
                         QStringLiteral("after the failed download, %1 is not %2: %3 bytes, starting \"%4\"")
                             .arg(name, expected == "old" ? "the earlier file kept whole" : "the new image")
                             .arg(saved.size())
                             .arg(QString::fromLatin1(saved.left(12)))));
        }
        QStringList leftOver = QDir(h.directory()).entryList(QDir::Files | QDir::Hidden);
        leftOver.removeAll(QStringLiteral("not a directory"));
        for (const QString &name : leftOver)
            QVERIFY2(imageFiles.contains(name), qPrintable("left behind: " + name));
    }

    // The limit is the largest file saved, not the first refused: a body of exactly
    // 128 MiB is saved, with its length announced or not.
    void aBodyOfExactlyTheLimitIsSaved_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("length announced") << true;
        QTest::newRow("length not announced") << false;
    }

    void aBodyOfExactlyTheLimitIsSaved() {
        QFETCH(bool, announced);
        if (!announced && HttpsTestServer::runsUnderWine())
            QSKIP("under Wine the last bytes of a body that the server ends by closing now and then never "
                  "reach the client");
        Harness h;
        QVERIFY(h.listening());
        Response limit = Response::ok({});
        limit.generatedBodyBytes = sizeLimit;
        if (announced)
            limit.announcedLength = sizeLimit;
        h.server().setRoutes({{"/utils/linux/flasher", limit}});

        const auto outcome = h.run(QStringLiteral("Download Tools"));
        QVERIFY(outcome);
        QVERIFY2(outcome->ok(), qPrintable(h.log().lines().join(" | ")));
        QCOMPARE(QFileInfo(h.filePath("flasher")).size(), sizeLimit);
    }

    // The idle limit ends silence only: a body that keeps coming, in pauses shorter than
    // the limit, is saved however long it takes in all.
    void aSlowTransferThatKeepsReceivingIsNotCut() {
        Harness h;
        QVERIFY(h.listening());
        h.configure(h.server().hostAndPort(), {}, shortIdleTimeout);
        Response slow = Response::ok("a tool that arrives in six pieces");
        slow.pieces = 6;
        slow.pieceInterval = std::chrono::milliseconds(300);
        h.server().setRoutes({{"/utils/linux/flasher", slow}});

        QElapsedTimer clock;
        clock.start();
        const auto outcome = h.run(QStringLiteral("Download Tools"));
        QVERIFY(outcome);
        QVERIFY2(outcome->ok(), qPrintable(h.log().lines().join(" | ")));
        QVERIFY(clock.elapsed() > 1000); // longer in all than the limit
        QCOMPARE(readFile(h.filePath("flasher")), QByteArray("a tool that arrives in six pieces"));
    }

#ifdef Q_OS_WIN
    // A virus scanner holds a new file for a moment, and an old one cannot be replaced
    // while it does; the save waits about a second for it before the step fails.
    void heldImageIsReplacedOnceReleased_data() {
        QTest::addColumn<int>("releaseAfterMs"); // negative: held throughout
        QTest::addColumn<bool>("replaced");
        QTest::newRow("released after 300 ms") << 300 << true;
        QTest::newRow("held throughout") << -1 << false;
    }

    void heldImageIsReplacedOnceReleased() {
        QFETCH(int, releaseAfterMs);
        QFETCH(bool, replaced);
        Harness h;
        QVERIFY(h.listening());
        h.server().setRoutes(newImageRoutes());
        h.putOldImages();

        // Qt opens files without sharing their deletion, as a scanner does.
        QFile holder(h.filePath(QStringLiteral("firmware.bin")));
        QVERIFY(holder.open(QIODevice::ReadOnly));
        if (releaseAfterMs >= 0)
            QTimer::singleShot(releaseAfterMs, &holder, [&holder] { holder.close(); });
        const auto outcome = h.run(QStringLiteral("Download Files"));
        holder.close();

        QVERIFY(outcome);
        QCOMPARE(outcome->ok(), replaced);
        QCOMPARE(readFile(h.filePath(QStringLiteral("firmware.bin"))),
                 replaced ? newBody(0) : QByteArray("old"));
        QCOMPARE(h.server().requests().size(), replaced ? 4 : 1);
        if (replaced)
            return;
        // Said once the file is not in place, never after a "Saved in" line, and naming
        // the likely cause.
        const QStringList lines = h.log().lines();
        QCOMPARE(lines.mid(0, lines.size() - 1),
                 (QStringList{"Starting firmware download...", "Saving file..."}));
        QVERIFY2(matchesLinePattern(lines.constLast(),
                                    "Could not save firmware.bin: *; another program, such as a "
                                    "virus scanner, probably holds the file"),
                 qPrintable(lines.constLast()));
    }
#endif

    // The network client holds only a little of a body the step has not taken yet: while
    // the program's thread is busy, a fast server is held back by the connection instead
    // of piling the file up in this process's memory. Once the thread is free, the rest
    // comes and the file is saved whole.
    void aBusyProgramHoldsBackAFastServer() {
        if (HttpsTestServer::runsUnderWine())
            QSKIP("under Wine a native TLS front stands between: what the server has sent no "
                  "longer tells what the client took");
        constexpr qint64 bodyBytes = qint64(64) * 1024 * 1024;
        constexpr qint64 mib = 1024 * 1024;
        Response fast = Response::ok({});
        fast.generatedBodyBytes = bodyBytes;
        fast.announcedLength = bodyBytes;
        ServerThread server({{"/utils/linux/flasher", fast}});
        QVERIFY(server.begin());
        auto outcome = std::make_shared<std::optional<StepOutcome>>();
        Harness h;
        h.configure(server.hostAndPort());
        const ActionItem *step =
            findStep(h.testStore().store().operationPages()->page(QStringLiteral("flash"))->actions(), QStringLiteral("Download Tools"));
        QVERIFY(step);
        step->run(StepContext{h.testStore().store().serialProvider()->portName(), &h.log()},
                  [outcome](StepOutcome o) { *outcome = o; });
        QVERIFY2(waitUntil([&] { return server.generatedBytesSent() > 0; }, std::chrono::minutes(1)),
                 "the server never began to send the body");

        // Busy: no event of this thread runs, so the step takes nothing; the server sends
        // until the buffers between them are full.
        qint64 sent = server.generatedBytesSent();
        for (qint64 before = -1; sent != before && sent < bodyBytes;) {
            before = sent;
            QTest::qSleep(500);
            sent = server.generatedBytesSent();
        }
        QVERIFY2(
            sent < 32 * mib,
            qPrintable(QStringLiteral("the download took %1 MiB of a %2 MiB body off the connection while "
                                      "the program's thread was busy: the network client's read buffer "
                                      "does not bound it")
                           .arg(sent / mib)
                           .arg(bodyBytes / mib)));

        QVERIFY2(waitUntil([&] { return outcome->has_value(); }, std::chrono::minutes(2)),
                 "the download never ended");
        QVERIFY2((*outcome)->ok(), qPrintable(h.log().lines().join(" | ")));
        QCOMPARE(QFileInfo(h.filePath("flasher")).size(), bodyBytes);
    }

    // How far a download step is: the bytes received over the lengths the server
    // announced, the four images as one whole in order. A file without an announced
    // length shows none while it arrives, and counts by its bytes after.
    void progressOverTheAnnouncedLengths_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QList<bool>>("announced"); // per file of the step, in order

        const QString files = QStringLiteral("Download Files");
        const QString tools = QStringLiteral("Download Tools");
        QTest::newRow("Download Files, every length announced") << files << QList<bool>{true, true, true, true};
        QTest::newRow("Download Files, the firmware's length not announced")
            << files << QList<bool>{false, true, true, true};
        QTest::newRow("Download Files, the last image's length not announced")
            << files << QList<bool>{true, true, true, false};
        QTest::newRow("Download Tools, its length announced") << tools << QList<bool>{true};
        QTest::newRow("Download Tools, its length not announced") << tools << QList<bool>{false};
    }

    void progressOverTheAnnouncedLengths() {
        QFETCH(QString, step);
        QFETCH(QList<bool>, announced);

        Harness h;
        QVERIFY(h.listening());
        const QStringList paths = step == "Download Tools" ? QStringList{"/utils/linux/flasher"} : imagePaths;
        QMap<QByteArray, Response> routes;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            // The first file is the large one, and comes in pieces where its length is known.
            const qsizetype size = i == 0 ? 40000 : 2000;
            Response response = Response::ok(QByteArray(size, char('a' + i)));
            if (!announced.at(i)) {
                response.body.clear();
                response.generatedBodyBytes = size;
            } else if (i == 0) {
                response.pieces = 4;
                response.pieceInterval = std::chrono::milliseconds(50);
            }
            routes.insert(paths.at(i).toUtf8(), response);
        }
        h.server().setRoutes(routes);

        // Each figure with the file it came during (from 0); -1 for none.
        QList<QPair<qsizetype, int>> reports;
        const auto outcome = h.run(step, [&](std::optional<int> percent) {
            reports.append({h.server().requests().size() - 1, percent.value_or(-1)});
        });
        QVERIFY(outcome && outcome->ok());

        const auto describe = [&reports] {
            QStringList text;
            for (const auto &[file, percent] : reports)
                text << QStringLiteral("%1:%2").arg(file).arg(percent);
            return text.join(QLatin1Char(' '));
        };
        int highest = -1;
        bool between = false;
        for (const auto &[file, percent] : reports) {
            if (!announced.at(file))
                QVERIFY2(percent == -1, qPrintable("a figure while a file without a length came: " + describe()));
            if (percent == -1)
                continue;
            QVERIFY2(percent >= highest, qPrintable("the figure went back: " + describe()));
            highest = percent;
            between = between || (percent > 0 && percent < 100);
        }
        if (announced.constLast())
            QVERIFY2(!reports.isEmpty() && reports.constLast().second == 100, qPrintable(describe()));
        else
            QVERIFY2(reports.isEmpty() || reports.constLast().second == -1, qPrintable(describe()));
        // A first file that comes in pieces shows figures on its way.
        if (announced.constFirst())
            QVERIFY2(between, qPrintable("no figure between 0 and 100: " + describe()));
        else if (!announced.contains(true))
            QVERIFY2(reports.isEmpty(), qPrintable("a figure without any length: " + describe()));
    }

    void aSecondRunDownloadsEverythingAgain() {
        Harness h;
        QVERIFY(h.listening());
        int round = 0;
        h.server().setHandler([&round](const HttpsTestServer::Request &request) {
            return Response::ok(request.path + " round " + QByteArray::number(round));
        });
        round = 1;
        QVERIFY(h.run(QStringLiteral("Download Files"))->ok());
        round = 2;
        QVERIFY(h.run(QStringLiteral("Download Files"))->ok());
        QCOMPARE(h.server().requests().size(), 8);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(readFile(h.filePath(imageFiles.at(i))), imagePaths.at(i).toUtf8() + " round 2");
    }
};

int main(int argc, char *argv[]) {
#ifdef Q_OS_LINUX
    // Only a process without threads may make a mount namespace, so before Qt starts any:
    // the small disk of the disk-full case is mounted in it alone.
    privateMounts =
        unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
#endif
    QCoreApplication app(argc, argv);
    TestDownloads test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_downloads.moc"
