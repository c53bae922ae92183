#include "HttpsTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <list>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Runs one openssl command inside workDir, so relative file names in the arguments refer to that
// folder. A command that does not start, takes longer than 30 seconds, crashes or returns a
// non-zero code counts as failed.
bool runOpenssl(const QString &workDir, const QStringList &arguments) {
    QProcess openssl;
    openssl.setWorkingDirectory(workDir);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        qWarning().noquote() << "openssl" << arguments.join(QLatin1Char(' '))
                             << "failed:" << openssl.readAllStandardError();
        return false;
    }
    return true;
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    // An unreadable file gives empty bytes, which parse to a null certificate or key;
    // readCertificates() turns that into a null result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads ca.crt, server.crt and server.key from folder.
std::unique_ptr<TestCertificates> readCertificates(const QString &folder) {
    const QDir dir(folder);
    auto certs = std::make_unique<TestCertificates>();
    certs->ca = QSslCertificate(readFile(dir.filePath(QStringLiteral("ca.crt"))), QSsl::Pem);
    certs->server = QSslCertificate(readFile(dir.filePath(QStringLiteral("server.crt"))), QSsl::Pem);
    certs->serverKey = QSslKey(readFile(dir.filePath(QStringLiteral("server.key"))), QSsl::Rsa, QSsl::Pem);
    certs->caFile = dir.filePath(QStringLiteral("ca.crt"));
    certs->folder = dir.absolutePath();
    if (certs->ca.isNull() || certs->server.isNull() || certs->serverKey.isNull()) {
        qWarning().noquote() << "no usable ca.crt, server.crt and server.key (RSA) in" << folder;
        return nullptr;
    }
    return certs;
}

/// A certificate authority named `authority` and a server certificate it signed.
std::unique_ptr<TestCertificates> makeCertificates(const QString &authority) {
    // Removed at the process's end, not before: caFile points into it.
    static std::list<QTemporaryDir> folders;
    // A list does not move its elements, so this pointer stays valid when a later call adds
    // another folder.
    QTemporaryDir *dir = &folders.emplace_back();
    if (!dir->isValid())
        return nullptr;
    const QString d = dir->path();
    {
        // The inner block closes the file, and so writes it out, before openssl reads it below.
        QFile ext(dir->filePath(QStringLiteral("server.ext")));
        if (!ext.open(QIODevice::WriteOnly))
            return nullptr;
        // The address is the one url() puts into its links, so a client's host check matches the
        // certificate.
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                  "basicConstraints=critical,CA:FALSE\n"
                  "keyUsage=critical,digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n");
    }
    // RSA keys: Windows's TLS stack (Schannel) takes no other kind for a server here.
    const QStringList rsa{"-newkey", "rsa:2048", "-nodes"};
    // The three commands build on each other: this one makes the self-signed authority, the next
    // the server's key and signing request, and the last signs that request with ca.key.
    if (!runOpenssl(d, QStringList{"req", "-x509"} + rsa +
                           QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj",
                                       "/CN=" + authority, "-addext", "basicConstraints=critical,CA:TRUE",
                                       "-addext", "keyUsage=critical,keyCertSign,cRLSign"}))
        return nullptr;
    if (!runOpenssl(d,
                    QStringList{"req"} + rsa +
                        QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}))
        return nullptr;
    if (!runOpenssl(d, {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                        "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "server.ext"}))
        return nullptr;

    return readCertificates(d);
}

// A test run where no openssl command can be started (Windows programs under Wine) is
// handed certificates made beforehand by the same commands, the untrusted ones in the
// subfolder "untrusted".
std::unique_ptr<TestCertificates> madeOrHanded(const QString &authority, const QString &subfolder) {
    const QString handed = qEnvironmentVariable("TESSARO_TEST_CERTIFICATES");
    if (!handed.isEmpty())
        return readCertificates(QDir(handed).filePath(subfolder));
    return makeCertificates(authority);
}

#ifdef TESSARO_TLS_FRONT
// Wine shows the build machine's root as drive Z:; the native front wants the path
// as that machine writes it.
QString pathOnTheBuildMachine(const QString &path) {
    QString native = QDir::fromNativeSeparators(QDir(path).absolutePath());
    if (native.startsWith(QLatin1String("Z:"), Qt::CaseInsensitive))
        native.remove(0, 2);
    return native;
}

// One argument as the Windows command-line rules read it back (backslashes double only
// before a quote).
QString quotedArgument(const QString &argument) {
    QString quoted = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        quoted += QString(c == QLatin1Char('"') ? backslashes * 2 + 1 : backslashes, QLatin1Char('\\'));
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    return quoted + QLatin1Char('"');
}

// Starts a program of the build machine's own, which Wine runs when it is named by its
// path there. Not through QProcess: for such a program Wine reports success without
// filling in the process and thread handles, so whatever lay on the stack comes back as
// "handles", and QProcess closes them, and resumes one, each time. Those are live handles
// of this program now and then (its desktop's, for one: its next thread then has no
// desktop, and Wine's server crashes on that thread's first timer). Started suspended,
// nothing is resumed; the program runs all the same (Wine has forked it already), and
// the handles that come back are never touched.
bool startBuildMachineProgram(const QString &program, const QStringList &arguments) {
    QString commandLine = quotedArgument(program);
    for (const QString &argument : arguments)
        commandLine += QLatin1Char(' ') + quotedArgument(argument);
    std::wstring writable = commandLine.toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    return CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                          &startup, &started);
}
#endif

} // namespace

const TestCertificates *TestCertificates::get() {
    // Made at the first call and kept for the whole process. A failure is kept as well: later
    // calls return null without another attempt.
    static const std::unique_ptr<TestCertificates> certificates =
        madeOrHanded(QStringLiteral("Tessaro Test CA"), QStringLiteral("."));
    return certificates.get();
}

const TestCertificates *TestCertificates::untrusted() {
    // This authority is a separate one that trustInThisProcess() does not add, so a client that
    // checks certificates has no reason to accept it.
    static const std::unique_ptr<TestCertificates> certificates =
        madeOrHanded(QStringLiteral("Tessaro Untrusted Test CA"), QStringLiteral("untrusted"));
    return certificates.get();
}

void TestCertificates::trustInThisProcess() {
    const TestCertificates *certs = get();
    if (!certs)
        return;
    // This is a copy, so the added authority takes effect when the configuration is set as the
    // default again. Sockets created before that keep the configuration they had.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (config.caCertificates().contains(certs->ca))
        return;
    config.addCaCertificate(certs->ca);
    QSslConfiguration::setDefaultConfiguration(config);
}

HttpsTestServer::Response HttpsTestServer::Response::ok(QByteArray body, QByteArray contentType) {
    Response r;
    r.body = std::move(body);
    r.headers = {{"Content-Type", std::move(contentType)}};
    return r;
}

HttpsTestServer::Response HttpsTestServer::Response::json(int status, QByteArray body,
                                                          QByteArray contentType) {
    Response r;
    r.status = status;
    r.reason = status == 200 ? "OK" : "Status";
    r.body = std::move(body);
    r.headers = {{"Content-Type", std::move(contentType)}};
    return r;
}

HttpsTestServer::Response HttpsTestServer::Response::withStatus(int status, QByteArray reason,
                                                                QByteArray body) {
    Response r;
    r.status = status;
    r.reason = std::move(reason);
    r.body = std::move(body);
    return r;
}

HttpsTestServer::Response HttpsTestServer::Response::redirect(const QByteArray &location, int status) {
    Response r;
    r.status = status;
    r.reason = "Found";
    r.headers = {{"Location", location}};
    return r;
}

HttpsTestServer::HttpsTestServer(Transport transport, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_fronted(transport != Transport::Plain && HttpsTestServer::runsUnderWine()) {
    // A QSslServer is needed just where this process does the TLS itself; behind a front the
    // traffic arrives as plain text.
    if (transport != Transport::Plain && !m_fronted) {
        auto server = std::make_unique<QSslServer>();
        // Without certificates the server stays unconfigured, and listen() later refuses to start
        // it.
        if (const TestCertificates *certs = certificates()) {
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(certs->server);
            config.setPrivateKey(certs->serverKey);
            // Clients are not asked for a certificate of their own.
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            config.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
            server->setSslConfiguration(config);
        }
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    takeConnectionsOf(m_server.get());
    // Until routes or another handler are set, each path is answered with 404.
    m_handler = [](const Request &) { return Response::withStatus(404, "Not Found"); };
}

HttpsTestServer::~HttpsTestServer() = default;

bool HttpsTestServer::runsUnderWine() {
#ifdef Q_OS_WIN
    // Wine's ntdll exports its version; Windows' does not.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

void HttpsTestServer::takeConnectionsOf(QTcpServer *server) {
    // One signal can stand for several waiting connections, so the loop takes them until none is
    // left.
    connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, server] {
        while (QTcpSocket *socket = server->nextPendingConnection())
            accept(socket);
    });
}

bool HttpsTestServer::startFront() {
#ifdef TESSARO_TLS_FRONT
    const TestCertificates *certs = certificates();
    // Beside the certificates, which lie where the build machine can see them.
    static QTemporaryDir portFiles(QDir(certs->folder).filePath(QStringLiteral("fronts-XXXXXX")));
    if (!portFiles.isValid())
        return false;
    static int fronts = 0;
    const QString portFilePath = portFiles.filePath(QStringLiteral("front-%1.port").arg(++fronts));
    const QDir folder(certs->folder);
    const QStringList arguments{
        QStringLiteral(TESSARO_TLS_FRONT),
        QStringLiteral("--cert"), pathOnTheBuildMachine(folder.filePath(QStringLiteral("server.crt"))),
        QStringLiteral("--key"), pathOnTheBuildMachine(folder.filePath(QStringLiteral("server.key"))),
        QStringLiteral("--inner-port"), QString::number(m_server->serverPort()),
        QStringLiteral("--alpn"), QLatin1String(m_offersHttp2 ? "h2,http/1.1" : "http/1.1"),
        QStringLiteral("--port-file"), pathOnTheBuildMachine(portFilePath)};
    if (!startBuildMachineProgram(QStringLiteral("/usr/bin/python3"), arguments)) {
        qWarning() << "could not start the TLS front /usr/bin/python3" << arguments;
        return false;
    }
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(portFilePath)) {
        if (deadline.hasExpired()) {
            qWarning() << "the TLS front wrote no port to" << portFilePath;
            return false;
        }
        QThread::msleep(20);
    }
    QFile portFile(portFilePath);
    if (!portFile.open(QIODevice::ReadOnly))
        return false;
    m_frontPort = quint16(portFile.readAll().trimmed().toUInt());
    portFile.remove();
    if (m_frontPort == 0)
        return false; // it could not reach this server
    // The lifeline has connected by now: taken at once, it never lies unaccepted in
    // the queue of a server that goes away.
    if (m_server->waitForNewConnection(5000))
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    return true;
#else
    qWarning() << "this build has no TLS front for a server under Wine";
    return false;
#endif
}

// Offering HTTP/2 does not mean serving it: when a client agrees on it, readFrom() records the
// attempt and aborts the connection.
void HttpsTestServer::setOffersHttp2(bool offers) {
    m_offersHttp2 = offers; // a front started later offers it too
    // Plain and fronted servers are not QSslServers, so for them the flag above is the whole
    // effect.
    auto *server = qobject_cast<QSslServer *>(m_server.get());
    if (!server)
        return;
    QSslConfiguration config = server->sslConfiguration();
    QList<QByteArray> protocols{QSslConfiguration::NextProtocolHttp1_1};
    if (offers)
        protocols.prepend(QSslConfiguration::ALPNProtocolHTTP2);
    config.setAllowedNextProtocols(protocols);
    server->setSslConfiguration(config);
}

const TestCertificates *HttpsTestServer::certificates() const {
    switch (m_transport) {
    case Transport::Tls:
        return TestCertificates::get();
    case Transport::TlsUntrusted:
        return TestCertificates::untrusted();
    // Plain has no certificates, so a null result means a failure just for the TLS transports;
    // listen() tests the transport first for that reason.
    case Transport::Plain:
        break;
    }
    return nullptr;
}

bool HttpsTestServer::listen() {
    if (m_transport != Transport::Plain && !certificates())
        return false;
    // Port 0 lets the system choose a free port, which port() reports afterwards.
    if (!m_fronted)
        return m_server->listen(QHostAddress::LocalHost, 0);
    // Under Wine a listening socket now and then never reaches the system (the front
    // finds its port closed): such a socket is replaced by a new one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            // Assigning the new server destroys the old one and its listening socket. The signal
            // connection goes with it and has to be made again.
            m_server = std::make_unique<QTcpServer>();
            takeConnectionsOf(m_server.get());
        }
        if (m_server->listen(QHostAddress::LocalHost, 0) && startFront())
            return true;
    }
    return false;
}

quint16 HttpsTestServer::port() const {
    // Under Wine clients must reach the front, since the inner server speaks no TLS.
    return m_fronted ? m_frontPort : m_server->serverPort();
}

QString HttpsTestServer::hostAndPort() const {
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QUrl HttpsTestServer::url(const QString &path) const {
    const QString scheme = m_transport == Transport::Plain ? QStringLiteral("http") : QStringLiteral("https");
    // A missing leading slash is added, so "a/b" and "/a/b" give the same address.
    return QUrl(scheme + QStringLiteral("://") + hostAndPort() +
                (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
}

void HttpsTestServer::setRoutes(const QMap<QByteArray, Response> &routes) {
    // The handler keeps its own copy of the map, so later changes to the caller's map have no
    // effect. The lookup is exact and includes the query: "/a?x=1" does not find a route for "/a".
    m_handler = [routes](const Request &request) {
        return routes.value(request.path, Response::withStatus(404, "Not Found"));
    };
}

QList<QByteArray> HttpsTestServer::requestedPaths() const {
    QList<QByteArray> paths;
    // Refused HTTP/2 attempts are in the list as well, with an empty path.
    for (const Request &r : m_requests)
        paths.append(r.path);
    return paths;
}

void HttpsTestServer::accept(QTcpSocket *socket) {
    ++m_connectionsAccepted;
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        m_frontProtocols.remove(socket);
        socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0)
        readFrom(socket);
}

void HttpsTestServer::readFrom(QTcpSocket *socket) {
    const auto *tls = qobject_cast<QSslSocket *>(socket);
    QByteArray protocol = tls ? tls->sslConfiguration().nextNegotiatedProtocol() : QByteArray();
    if (m_fronted) {
        // The front's first line names the protocol it agreed with the client.
        if (!m_frontProtocols.contains(socket)) {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            if (line.startsWith("TESSARO-LIFELINE")) {
                // Held open, unread, for as long as this server lives: the front
                // ends when it closes.
                disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
                return;
            }
            m_frontProtocols.insert(socket, line.mid(line.indexOf(' ') + 1).trimmed());
        }
        protocol = m_frontProtocols.value(socket);
    }
    if (protocol == QSslConfiguration::ALPNProtocolHTTP2) {
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        m_buffers.remove(socket);
        Request refused;
        refused.protocol = protocol;
        m_requests.append(refused);
        emit requestReceived(refused);
        socket->abort();
        return;
    }
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Request request;
    request.protocol = protocol;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.rawHeaders.append({name, value});
        request.headers.insert(name.toLower(), value);
    }
    const qsizetype contentLength = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() - (headerEnd + 4) < contentLength)
        return; // the body is still on its way
    request.body = buffer.mid(headerEnd + 4, contentLength);
    const QByteArray next = buffer.mid(headerEnd + 4 + contentLength);
    m_buffers.remove(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

    m_requests.append(request);
    emit requestReceived(request);
    if (!answer(socket, request))
        return;
    // Kept open: the next request may have come with this one or come later.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    if (!next.isEmpty()) {
        m_buffers.insert(socket, next);
        readFrom(socket);
    }
}

bool HttpsTestServer::answer(QTcpSocket *socket, const Request &request) {
    const Response response = m_handler(request);
    if (response.hang)
        return false;
    const bool keepAlive = m_keepsConnectionsAlive && !response.generatedBodyBytes && !response.announcedLength &&
                           !response.cutAfterBodyBytes && response.pieces <= 1;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status);
    if (!response.reason.isEmpty())
        head += ' ' + response.reason;
    head += "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // A generated body goes without a length unless one is announced for it.
    if (response.announcedLength || !response.generatedBodyBytes)
        head +=
            "Content-Length: " + QByteArray::number(response.announcedLength.value_or(response.body.size())) +
            "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    socket->write(head);
    if (response.generatedBodyBytes) {
        // A body that its announced length ends is left for the client to close; one
        // without a length, or shorter than announced, ends with the connection.
        sendGenerated(socket, *response.generatedBodyBytes,
                      response.announcedLength != response.generatedBodyBytes);
        return false;
    }
    if (response.cutAfterBodyBytes) {
        socket->write(response.body.left(*response.cutAfterBodyBytes));
        socket->flush();
        socket->abort();
        return false;
    }
    if (response.pieces > 1) {
        sendInPieces(socket, response);
        return false;
    }
    socket->write(response.body);
    if (keepAlive)
        return true;
    if (!response.announcedLength)
        socket->disconnectFromHost();
    return false;
}

void HttpsTestServer::sendGenerated(QTcpSocket *socket, qint64 bytes, bool closeEndsTheBody) {
    // Topped up as the connection drains (counting what TLS has encrypted but not yet
    // sent), so a body of gigabytes never sits in memory or floods the event loop.
    static const qint64 piece = 256 * 1024;
    static const qint64 queued = 4 * 1024 * 1024;
    auto *tls = qobject_cast<QSslSocket *>(socket);
    auto left = std::make_shared<qint64>(bytes);
    auto pump = [socket, tls, left, closeEndsTheBody] {
        if (*left < 0)
            return;
        auto pending = [&] { return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
        while (*left > 0 && pending() < queued) {
            const qint64 size = qMin(*left, piece);
            socket->write(QByteArray(size, 'x'));
            *left -= size;
        }
        if (*left == 0) {
            *left = -1;
            if (closeEndsTheBody)
                socket->disconnectFromHost();
        }
    };
    auto written = [this, pump](qint64 count) {
        m_generatedBytesSent += count;
        pump();
    };
    if (tls)
        connect(tls, &QSslSocket::encryptedBytesWritten, socket, written);
    else
        connect(socket, &QTcpSocket::bytesWritten, socket, written);
    pump();
}

void HttpsTestServer::sendInPieces(QTcpSocket *socket, const Response &response) {
    const qsizetype pieceSize = (response.body.size() + response.pieces - 1) / response.pieces;
    auto sent = std::make_shared<int>(0);
    auto *timer = new QTimer(socket);
    timer->setInterval(response.pieceInterval);
    // A coarse timer may fire up to 5 % early; the pieces must be at least this far apart.
    timer->setTimerType(Qt::PreciseTimer);
    // After the last piece the connection stays open: the length announced ends the body,
    // and the client closes, as "Connection: close" asks. Closing from here right behind
    // megabytes of body lost the body's tail under Wine's TLS now and then (the transfer
    // "broke off" with every byte sent), which is not what these answers are there to test.
    auto sendPiece = [socket, timer, sent, pieceSize, response] {
        socket->write(response.body.mid(*sent * pieceSize, pieceSize));
        if (++*sent < response.pieces)
            return;
        timer->stop();
    };
    connect(timer, &QTimer::timeout, socket, sendPiece);
    sendPiece();
    timer->start();
}
