#pragma once

#include "Result.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QPointer>
#include <QString>

#include <chrono>

class QNetworkReply;
class QNetworkRequest;
class QUrl;
class Settings;

/// A server our requests go to: its host as the settings give it ("host" or
/// "host:port", checked) and how long a request to it may receive nothing.
struct HttpsServer {
    QString host;
    /// Each request fails once it has received nothing for this long; zero: no limit.
    std::chrono::milliseconds idleTimeout{0};

    /// The firmware server, or the one line that names the setting to fix.
    static Result<HttpsServer> firmware(const Settings &settings);
    /// The account API server, or the one line that names the setting to fix.
    static Result<HttpsServer> account(const Settings &settings);

    /// The server's address for `path` ("/firmware.bin"), always over https.
    QUrl url(const QString &path) const;
};

/// Sends requests to one server through a network client owned elsewhere (so that
/// several requests may share its connections), each one set up alike:
/// - redirects are never followed by the client: whoever sends decides whether an
///   answer's new address may be asked, so that only https follows https and a bearer
///   token never travels to a place the settings did not name;
/// - the idle limit restarts with every byte, so it ends silence, never a slow transfer;
/// - what the TLS layer held against the server's certificate is kept with the reply,
///   so that a request that got no complete answer is told in the same plain words
///   wherever it was sent from (transportFailure).
class HttpsClient {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    HttpsClient(QNetworkAccessManager *network, HttpsServer server);

    const HttpsServer &server() const { return m_server; }

    /// A request for `url` set up as above, with these headers.
    QNetworkRequest request(const QUrl &url, const Headers &headers = {}) const;
    QNetworkReply *get(const QNetworkRequest &request) const;
    QNetworkReply *post(const QNetworkRequest &request, const QByteArray &body) const;

    /// Why `reply` got no complete answer, as `what` ("Could not download
    /// /firmware.bin"), a colon and the cause in plain words ("connection refused"). The
    /// client's own texts are terse and sometimes technical ("Connection closed"), so
    /// the common causes get words of their own and the client's text is kept in
    /// brackets where it adds the detail. A request its sender aborted is not asked
    /// about: a cancelled one is the idle limit's doing.
    Failure transportFailure(const QString &what, const QNetworkReply *reply) const;

private:
    QString transportCause(const QNetworkReply *reply) const;
    /// Starts noting what the TLS layer holds against the certificate for `reply`.
    QNetworkReply *watched(QNetworkReply *reply) const;

    QPointer<QNetworkAccessManager> m_network;
    HttpsServer m_server;
};
