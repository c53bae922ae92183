#include "FileDownload.h"

#include "CommandLog.h"
#include "WholeFileWrite.h"

#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isSuccess(const QNetworkReply *reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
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
// transfer (bench/README.md has the figures).
constexpr qint64 readBufferSize = qint64(16) * 1024 * 1024;
// The body is taken in pieces of at least this much (or the rest, once it is all in)
// rather than at every few kilobytes that arrive: each take is a call into the client
// and a size check. Not much more, though: a piece this size goes from the client's
// buffer into the body and on to the file while it is still in the processor's cache,
// and the client holds less meanwhile; larger pieces made the step slower and raised
// the heap it needs at its peak (bench/README.md).
constexpr qint64 takeChunkSize = qint64(512) * 1024;
static_assert(takeChunkSize < readBufferSize, "a take must not wait for more than the client may hold");

} // namespace

FileDownload::FileDownload(HttpsClient client, DownloadRequest request, CommandLog *log,
                           PlatformDescription platform, FolderLookup folder, QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_request(std::move(request))
    , m_log(log)
    , m_platform(std::move(platform))
    , m_lookUpFolder(std::move(folder)) {}

// The transfer is ended on the client it shares with the other downloads.
FileDownload::~FileDownload() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

void FileDownload::start() {
    get(m_client.server().url(m_request.serverPath));
}

void FileDownload::get(const QUrl &url) {
    m_body.clear();
    m_savingBegun = false;
    m_file.reset();
    m_folderFailure.reset();
    m_digest.reset();
    QNetworkRequest httpRequest = m_client.request(url);
    // HTTP/2 has no reason phrase, and the error entry shows the server's.
    httpRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply *reply = m_client.get(httpRequest);
    m_reply = reply;
    reply->setReadBufferSize(readBufferSize);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { handleHeaders(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply->bytesAvailable() >= takeChunkSize)
            takeBody(reply);
        else if (isSuccess(reply))
            // Not taken yet, but arrived: the figure follows the bytes, not the takes.
            emit bodyArrived(m_body.size() + reply->bytesAvailable());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleReply(reply); });
}

void FileDownload::handleHeaders(QNetworkReply *reply) {
    if (!isSuccess(reply))
        return;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > maximumFileSize) {
        refuseOversized(reply);
        return;
    }
    emit bodyBegun(announcedBodyLength(reply));
    // Held whole anyway: room for all of it now spares copying it over as it grows.
    if (announced.isValid())
        m_body.reserve(qsizetype(announced.toLongLong()));
    beginSaving();
}

void FileDownload::beginSaving() {
    if (std::exchange(m_savingBegun, true))
        return;
    if (!m_request.expectedSha256.isEmpty())
        m_digest.emplace(QCryptographicHash::Sha256);
    if (m_folder.isEmpty()) {
        // A failure here is the saving's, told once the body is in, as a failed write is.
        const Result<QString> lookup = m_lookUpFolder();
        if (!lookup.ok()) {
            m_folderFailure = lookup.failure();
            return;
        }
        m_folder = lookup.value();
    }
    m_file = std::make_unique<StreamedFileWrite>(QDir(m_folder).filePath(m_request.fileName),
                                                 m_request.executable);
}

bool FileDownload::takeBody(QNetworkReply *reply) {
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
    emit bodyArrived(m_body.size());
    return true;
}

void FileDownload::refuseOversized(QNetworkReply *reply) {
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    m_body.clear();
    fail({m_request.serverPath + QStringLiteral(" is larger than ") + maximumFileSizeText()});
}

void FileDownload::handleReply(QNetworkReply *reply) {
    reply->deleteLater();
    if (reply->rawHeader("Connection").compare("close", Qt::CaseInsensitive) == 0)
        m_serverClosesConnections = true;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString notDownloaded = QStringLiteral("Could not download %1").arg(m_request.serverPath);
    if (!status.isValid()) { // no answer at all
        fail(m_client.transportFailure(notDownloaded, reply));
        return;
    }
    // Without a location a redirect status is an answer like any other.
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!location.isEmpty() && isRedirectStatus(status.toInt())) {
        // A refused or endless redirect chain is an error of the transfer, not an
        // answer of the server.
        const QUrl target = reply->url().resolved(location);
        if (target.scheme() != QLatin1String("https")) {
            fail({QStringLiteral("%1: the server redirected to %2, which is not HTTPS")
                      .arg(notDownloaded, target.toDisplayString())});
            return;
        }
        if (m_redirects == maximumRedirects) {
            fail({QStringLiteral("%1: more than %2 redirects").arg(notDownloaded).arg(maximumRedirects)});
            return;
        }
        ++m_redirects;
        get(target);
        return;
    }
    if (status.toInt() != 200) {
        const QString reason =
            QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        end(StepOutcome::refused({QStringLiteral("Error downloading file. Code ") +
                                  QString::number(status.toInt()) + QStringLiteral("\n\nDetails: ") + reason}));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) { // the body broke off, or the server fell silent
        fail(m_client.transportFailure(notDownloaded, reply));
        return;
    }
    if (!takeBody(reply))
        return;

    if (m_digest) {
        const QString digest = QString::fromLatin1(m_digest->result().toHex());
        if (digest != m_request.expectedSha256) {
            end(StepOutcome::error(
                QStringLiteral(
                    "The downloaded %1 does not have the SHA-256 digest that TESSARO_FLASHER_SHA256 "
                    "expects (got %2); it was not saved")
                    .arg(m_request.fileName, digest)));
            return;
        }
    }
    if (m_log)
        m_log->publish(QStringLiteral("Saving file..."));
    if (m_folderFailure) {
        fail(*m_folderFailure);
        return;
    }
    save(1);
}

void FileDownload::save(int attempt) {
    // The first attempt puts in place the file written while the body came; a retry
    // writes the body again from memory.
    const Result<void, WriteFailure> written =
        m_file ? std::exchange(m_file, {})->commit()
               : writeWholeFile(QDir(m_folder).filePath(m_request.fileName), m_body, m_request.executable);
    const bool replaceRefused = !written.ok() && written.failure().replaceRefused;
    if (replaceRefused && attempt < replaceAttempts) {
        QTimer::singleShot(replaceRetryInterval, this, [this, attempt] { save(attempt + 1); });
        return;
    }
    if (replaceRefused) {
        fail({QStringLiteral(
                  "Could not save %1: %2; another program, such as a virus scanner, probably holds the "
                  "file")
                  .arg(m_request.fileName, written.failure().cause)});
        return;
    }
    if (!written.ok()) {
        fail({QStringLiteral("Could not save %1: %2").arg(m_request.fileName, written.failure().cause)});
        return;
    }
    // Only now: a replace that failed must not have been announced as done.
    if (m_log)
        m_log->publish(QStringLiteral("Saved in ") + m_platform.join(m_folder, m_request.fileName));
    m_body.clear();
    end(StepOutcome::success());
}

void FileDownload::fail(const Failure &failure) {
    end(StepOutcome::failed(failure));
}

void FileDownload::end(StepOutcome outcome) {
    // A file not yet in place is dropped before anyone is told the download ended.
    m_file.reset();
    if (m_reply)
        m_reply->disconnect(this);
    emit ended(outcome);
}
