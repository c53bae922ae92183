#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

/// A certificate authority and a server certificate for 127.0.0.1 and localhost,
/// made with the openssl command the first time they are asked for in a process.
struct TestCertificates {
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey serverKey;
    QString caFile; ///< The CA in PEM, for processes that need a file (SSL_CERT_FILE).

    /// Fails the calling test (QVERIFY-style) through the returned null value if openssl fails.
    static const TestCertificates *get();
    /// Makes every TLS client of this process trust the test CA, beside the system's.
    static void trustInThisProcess();
};

/// A small HTTP/1.1 server on loopback that answers each request through a handler,
/// over TLS (the default) or in the clear. Each connection serves one request and is
/// closed, which is all the program's clients need.
class HttpsTestServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray path;                                 ///< Path and query as sent.
        QMap<QByteArray, QByteArray> headers;            ///< Keys in lower case.
        QList<QPair<QByteArray, QByteArray>> rawHeaders; ///< As sent, in order.
        QByteArray body;
    };

    struct Response {
        int status = 200;
        QByteArray reason = "OK";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        /// Send the headers and only this many bytes of the body, then drop the connection.
        std::optional<qsizetype> cutAfterBodyBytes;
        /// Never answer (the connection stays open until the server goes away).
        bool hang = false;

        static Response ok(QByteArray body, QByteArray contentType = "application/octet-stream");
        static Response json(int status, QByteArray body, QByteArray contentType = "application/json");
        static Response withStatus(int status, QByteArray reason, QByteArray body = {});
        static Response redirect(const QByteArray &location, int status = 302);
    };

    using Handler = std::function<Response(const Request &)>;

    enum class Transport { Tls, Plain };

    explicit HttpsTestServer(Transport transport = Transport::Tls, QObject *parent = nullptr);
    ~HttpsTestServer() override;

    /// Listens on 127.0.0.1 on a free port; false if that failed.
    bool listen();
    quint16 port() const;
    /// "127.0.0.1:PORT", the form the program's host settings take.
    QString hostAndPort() const;
    /// The full URL of a path on this server ("https://127.0.0.1:PORT/path").
    QUrl url(const QString &path) const;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    /// Convenience: a fixed answer per path; unknown paths get 404.
    void setRoutes(const QMap<QByteArray, Response> &routes);

    const QList<Request> &requests() const { return m_requests; }
    QList<QByteArray> requestedPaths() const;

signals:
    void requestReceived(const HttpsTestServer::Request &request);

private:
    void accept(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);

    Transport m_transport;
    std::unique_ptr<QTcpServer> m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
};
