#include "HttpsClient.h"

#include "Settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace {

/// The first of the settings' lines that is not empty, as the failure; none: usable.
Result<HttpsServer> serverOrSettingError(const QString &hostError, const Settings &settings,
                                         HttpsServer server) {
    for (const QString &error : {hostError, settings.networkIdleTimeoutError()}) {
        if (!error.isEmpty())
            return Failure{error};
    }
    return server;
}

// The reply's own note of the TLS layer's complaints (a dynamic property), so that the
// reply carries them to whoever asks why it failed.
constexpr char sslErrorsProperty[] = "tessaroSslErrors";

QList<QSslError> notedSslErrors(const QNetworkReply *reply) {
    return reply->property(sslErrorsProperty).value<QList<QSslError>>();
}

bool meansUntrusted(QSslError::SslError error) {
    switch (error) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
        return true;
    default:
        return false;
    }
}

/// The TLS layer's own words for what it held against the certificate.
QString certificateDetails(const QList<QSslError> &errors) {
    QStringList texts;
    for (const QSslError &error : errors)
        if (!texts.contains(error.errorString()))
            texts.append(error.errorString());
    return texts.join(QStringLiteral("; "));
}

} // namespace

Result<HttpsServer> HttpsServer::firmware(const Settings &settings) {
    return serverOrSettingError(settings.firmwareHostError(), settings,
                                {settings.firmwareHost(), settings.networkIdleTimeout()});
}

Result<HttpsServer> HttpsServer::account(const Settings &settings) {
    return serverOrSettingError(settings.accountHostError(), settings,
                                {settings.accountHost(), settings.networkIdleTimeout()});
}

QUrl HttpsServer::url(const QString &path) const {
    return QUrl(QStringLiteral("https://") + host + path);
}

HttpsClient::HttpsClient(QNetworkAccessManager *network, HttpsServer server)
    : m_network(network)
    , m_server(std::move(server)) {}

QNetworkRequest HttpsClient::request(const QUrl &url, const Headers &headers) const {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (m_server.idleTimeout.count() > 0)
        request.setTransferTimeout(int(m_server.idleTimeout.count()));
    return request;
}

QNetworkReply *HttpsClient::get(const QNetworkRequest &request) const {
    return watched(m_network->get(request));
}

QNetworkReply *HttpsClient::post(const QNetworkRequest &request, const QByteArray &body) const {
    return watched(m_network->post(request, body));
}

QNetworkReply *HttpsClient::watched(QNetworkReply *reply) const {
    // Only noted: the certificate stays refused, and the handshake fails after this.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
        reply->setProperty(sslErrorsProperty, QVariant::fromValue(notedSslErrors(reply) + errors));
    });
    return reply;
}

QString HttpsClient::transportCause(const QNetworkReply *reply) const {
    const QString details = reply->errorString();
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the server's name %1 was not found").arg(reply->url().host());
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the connection timed out");
    case QNetworkReply::OperationCanceledError:
        if (m_server.idleTimeout.count() > 0)
            return QStringLiteral("nothing received for %1 s")
                .arg(double(m_server.idleTimeout.count()) / 1000.0);
        break;
    case QNetworkReply::RemoteHostClosedError:
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                   ? QStringLiteral("the transfer broke off (the server closed the connection)")
                   : QStringLiteral("the server closed the connection");
    case QNetworkReply::SslHandshakeFailedError: {
        const QList<QSslError> sslErrors = notedSslErrors(reply);
        const bool untrusted = std::any_of(sslErrors.cbegin(), sslErrors.cend(),
                                           [](const QSslError &e) { return meansUntrusted(e.error()); });
        if (untrusted)
            return QStringLiteral("the server's certificate is not trusted (%1)")
                .arg(certificateDetails(sslErrors));
        if (!sslErrors.isEmpty())
            return QStringLiteral("the server's certificate is not valid (%1)")
                .arg(certificateDetails(sslErrors));
        return QStringLiteral("the secure connection failed (%1)").arg(details);
    }
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("the network is not available (%1)").arg(details);
    default:
        break;
    }
    return QStringLiteral("the transfer failed (%1)").arg(details);
}

Failure HttpsClient::transportFailure(const QString &what, const QNetworkReply *reply) const {
    return {what + QStringLiteral(": ") + transportCause(reply)};
}
