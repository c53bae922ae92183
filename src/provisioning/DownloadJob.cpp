#include "DownloadJob.h"

#include "CommandLog.h"
#include "WholeFileWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

DownloadJob::DownloadJob(QString host, QList<DownloadRequest> requests, CommandLog *log,
                         PlatformDescription platform, SupportDirectory directory,
                         ActionItem::Completion done, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_requests(std::move(requests))
    , m_log(log)
    , m_platform(std::move(platform))
    , m_supportDirectory(std::move(directory))
    , m_done(std::move(done)) {}

// Dropped midway (its StepRuns went first), the job takes its half-written file with it,
// and ends the transfer on the client it shares.
DownloadJob::~DownloadJob() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

void DownloadJob::setNetwork(QNetworkAccessManager *network) {
    m_network = network;
}

void DownloadJob::start() {
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    sendNext();
}

void DownloadJob::sendNext() {
    if (m_next == m_requests.size()) {
        finish(StepOutcome::success());
        return;
    }
    const DownloadRequest &request = m_requests.at(m_next);
    if (!request.announcement.isEmpty() && m_log)
        m_log->publish(request.announcement);

    m_redirects = 0;
    get(QUrl(QStringLiteral("https://") + m_host + request.serverPath));
}

namespace {
bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isSuccess(const QNetworkReply *reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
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

/// Why a request got no complete answer, in plain words. Qt's texts are terse and
/// sometimes technical ("Connection closed"), so the common causes get words of their
/// own and Qt's text is kept in brackets where it adds the detail.
QString transferCause(const QNetworkReply *reply, const QList<QSslError> &sslErrors,
                      std::chrono::milliseconds idleTimeout) {
    const QString details = reply->errorString();
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the server's name %1 was not found").arg(reply->url().host());
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the connection timed out");
    case QNetworkReply::OperationCanceledError:
        // The job never cancels a request it still listens to: this is the idle limit.
        if (idleTimeout.count() > 0)
            return QStringLiteral("no answer for %1 s").arg(double(idleTimeout.count()) / 1000.0);
        break;
    case QNetworkReply::RemoteHostClosedError:
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                   ? QStringLiteral("the transfer broke off (the server closed the connection)")
                   : QStringLiteral("the server closed the connection");
    case QNetworkReply::SslHandshakeFailedError: {
        const bool untrusted = std::any_of(sslErrors.cbegin(), sslErrors.cend(),
                                           [](const QSslError &e) { return meansUntrusted(e.error()); });
        if (untrusted)
            return QStringLiteral("the server's certificate is not trusted (%1)").arg(certificateDetails(sslErrors));
        if (!sslErrors.isEmpty())
            return QStringLiteral("the server's certificate is not valid (%1)").arg(certificateDetails(sslErrors));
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

/// The length the body arrives in, as the server announced it. An encoded body (the
/// client asks for gzip) arrives decoded, longer than announced: its length is not known.
std::optional<qint64> announcedBodyLength(const QNetworkReply *reply) {
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!announced.isValid() || !(encoding.isEmpty() || encoding == "identity"))
        return std::nullopt;
    return announced.toLongLong();
}

// What the network client may hold of a body before we have taken it; while it is
// full the client stops reading from the connection, so a fast server cannot pile up
// more in memory than the size limit lets through. Each time it fills, the client's
// network thread stops until this one has read, so a small one throttles a fast
// transfer (1 MiB cost a loopback transfer about a sixth of its speed).
constexpr qint64 readBufferSize = qint64(16) * 1024 * 1024;
// The body is taken in pieces of at least this much (or the rest, once it is all in)
// rather than at every few kilobytes that arrive: each take is a call into the client
// and a size check. Not much more, though: a piece this size goes from the client's
// buffer into the body and on to the file while it is still in the processor's cache,
// and the client holds less meanwhile. Pieces of 4 MiB made the step 5 % slower and
// doubled the heap it needs at its peak (42 MiB against 19 for 16 MiB files).
constexpr qint64 takeChunkSize = qint64(512) * 1024;
static_assert(takeChunkSize < readBufferSize, "a take must not wait for more than the client may hold");
} // namespace

void DownloadJob::get(const QUrl &url) {
    m_body.clear();
    m_savingBegun = false;
    m_file.reset();
    m_directoryFailure.reset();
    m_digest.reset();
    m_sslErrors.clear();
    QNetworkRequest httpRequest(url);
    // Redirects are followed here rather than inside the client, so that only https
    // can ever follow https, whatever the new address says, and every hop is counted.
    httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HTTP/2 has no reason phrase, and the error entry shows the server's.
    httpRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Restarted by every byte that arrives: it limits silence, not a slow transfer.
    if (m_idleTimeout.count() > 0)
        httpRequest.setTransferTimeout(int(m_idleTimeout.count()));
    QNetworkReply *reply = m_network->get(httpRequest);
    m_reply = reply;
    reply->setReadBufferSize(readBufferSize);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { handleHeaders(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply->bytesAvailable() >= takeChunkSize)
            takeBody(reply);
        else if (isSuccess(reply))
            // Not taken yet, but arrived: the figure follows the bytes, not the takes.
            reportProgress(m_progress.receive(m_next, m_body.size() + reply->bytesAvailable()));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleReply(reply); });
    // Only noted: the certificate stays refused, and the handshake fails after this.
    connect(reply, &QNetworkReply::sslErrors, this,
            [this](const QList<QSslError> &errors) { m_sslErrors += errors; });
}

void DownloadJob::handleHeaders(QNetworkReply *reply) {
    if (!isSuccess(reply))
        return;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > maximumFileSize) {
        refuseOversized(reply);
        return;
    }
    reportProgress(m_progress.begin(m_next, announcedBodyLength(reply)));
    // Held whole anyway: room for all of it now spares copying it over as it grows.
    if (announced.isValid())
        m_body.reserve(qsizetype(announced.toLongLong()));
    beginSaving();
}

void DownloadJob::beginSaving() {
    if (std::exchange(m_savingBegun, true))
        return;
    const DownloadRequest &request = m_requests.at(m_next);
    if (!request.expectedSha256.isEmpty())
        m_digest.emplace(QCryptographicHash::Sha256);
    if (m_directory.isEmpty()) {
        // A failure here is the saving's, told once the body is in, as a failed write is.
        const Result<QString> lookup = m_supportDirectory.locate();
        if (!lookup.ok()) {
            m_directoryFailure = lookup.failure();
            return;
        }
        m_directory = lookup.value();
    }
    m_file = std::make_unique<StreamedFileWrite>(QDir(m_directory).filePath(request.fileName), request.executable);
}

bool DownloadJob::takeBody(QNetworkReply *reply) {
    const qint64 available = reply->bytesAvailable();
    if (!isSuccess(reply)) {
        reply->skip(available);
        return true;
    }
    if (m_body.size() + available > maximumFileSize) {
        refuseOversized(reply);
        return false;
    }
    beginSaving();
    // Read straight into the body's own room rather than through a copy of its own. The
    // body stays whole in memory although the file is written as it comes: a replace
    // that is refused takes the written file with it, and the retry writes it again.
    const qsizetype at = m_body.size();
    m_body.resize(at + qsizetype(available));
    const qint64 read = std::max<qint64>(reply->read(m_body.data() + at, available), 0);
    m_body.resize(at + qsizetype(read));
    if (m_file)
        m_file->append(m_body.constData() + at, read);
    if (m_digest)
        m_digest->addData(QByteArrayView(m_body.constData() + at, qsizetype(read)));
    reportProgress(m_progress.receive(m_next, m_body.size()));
    return true;
}

void DownloadJob::refuseOversized(QNetworkReply *reply) {
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    m_body.clear();
    fail({m_requests.at(m_next).serverPath + QStringLiteral(" is larger than ") + maximumFileSizeText()});
}

void DownloadJob::handleReply(QNetworkReply *reply) {
    reply->deleteLater();
    if (reply->rawHeader("Connection").compare("close", Qt::CaseInsensitive) == 0)
        m_serverClosesConnections = true;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const QString serverPath = m_requests.at(m_next).serverPath;
    auto notDownloaded = [&](const QString &cause) {
        fail({QStringLiteral("Could not download %1: %2").arg(serverPath, cause)});
    };
    if (!status.isValid()) { // no answer at all
        notDownloaded(transferCause(reply, m_sslErrors, m_idleTimeout));
        return;
    }
    // Without a location a redirect status is an answer like any other.
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!location.isEmpty() && isRedirectStatus(status.toInt())) {
        // A refused or endless redirect chain is an error of the transfer, not an
        // answer of the server.
        const QUrl target = reply->url().resolved(location);
        if (target.scheme() != QLatin1String("https")) {
            notDownloaded(QStringLiteral("the server redirected to %1, which is not HTTPS")
                              .arg(target.toDisplayString()));
            return;
        }
        if (m_redirects == maximumRedirects) {
            notDownloaded(QStringLiteral("more than %1 redirects").arg(maximumRedirects));
            return;
        }
        ++m_redirects;
        get(target);
        return;
    }
    if (status.toInt() != 200) {
        const QString reason =
            QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        finish(StepOutcome::refused({QStringLiteral("Error downloading file. Code ") +
                                     QString::number(status.toInt()) + QStringLiteral("\n\nDetails: ") +
                                     reason}));
        return;
    }
    if (error != QNetworkReply::NoError) { // the body broke off, or the server fell silent
        notDownloaded(transferCause(reply, m_sslErrors, m_idleTimeout));
        return;
    }
    if (!takeBody(reply))
        return;

    const DownloadRequest &request = m_requests.at(m_next);
    if (m_digest) {
        const QString digest = QString::fromLatin1(m_digest->result().toHex());
        if (digest != request.expectedSha256) {
            finish(StepOutcome::error(
                QStringLiteral(
                    "The downloaded %1 does not have the SHA-256 digest that TESSARO_FLASHER_SHA256 "
                    "expects (got %2); it was not saved")
                    .arg(request.fileName, digest)));
            return;
        }
    }
    if (m_log)
        m_log->publish(QStringLiteral("Saving file..."));
    if (m_directoryFailure) {
        fail(*m_directoryFailure);
        return;
    }
    saveAndContinue(1);
}

void DownloadJob::saveAndContinue(int attempt) {
    const DownloadRequest &request = m_requests.at(m_next);
    // The first attempt puts in place the file written while the body came; a retry
    // writes the body again from memory.
    const Result<void, WriteFailure> written =
        m_file ? std::exchange(m_file, {})->commit()
               : writeWholeFile(QDir(m_directory).filePath(request.fileName), m_body, request.executable);
    const bool replaceRefused = !written.ok() && written.failure().replaceRefused;
    if (replaceRefused && attempt < replaceAttempts) {
        QTimer::singleShot(replaceRetryInterval, this, [this, attempt] { saveAndContinue(attempt + 1); });
        return;
    }
    if (replaceRefused) {
        fail({QStringLiteral(
                  "Could not save %1: %2; another program, such as a virus scanner, probably holds the "
                  "file")
                  .arg(request.fileName, written.failure().cause)});
        return;
    }
    if (!written.ok()) {
        fail({QStringLiteral("Could not save %1: %2").arg(request.fileName, written.failure().cause)});
        return;
    }
    // Only now: a replace that failed must not have been announced as done.
    if (m_log)
        m_log->publish(QStringLiteral("Saved in ") + m_platform.join(m_directory, request.fileName));
    m_body.clear();
    ++m_next;
    sendNext();
}

void DownloadJob::reportProgress(bool changed) {
    if (changed && m_reportProgress)
        m_reportProgress(m_progress.percent());
}

void DownloadJob::fail(const Failure &failure) {
    finish(StepOutcome::failed(failure));
}

void DownloadJob::finish(StepOutcome outcome) {
    // A file not yet in place is dropped before anyone is told the step ended.
    m_file.reset();
    if (m_reply)
        m_reply->disconnect(this);
    // A long-lived client holds on to what each closed connection leaves (about 9 KiB
    // apiece with Qt 6.4, measured); from a server that closes every connection there
    // is nothing to reuse, so the client lets go of its connections.
    if (m_serverClosesConnections && m_network)
        m_network->clearConnectionCache();
    ActionItem::Completion done = std::move(m_done);
    m_done = nullptr;
    deleteLater();
    if (done)
        done(outcome);
}
