#pragma once

#include "ActionItem.h"
#include "Result.h"
#include "HttpsClient.h"
#include "PlatformDescription.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CommandLog;
class QNetworkReply;
class QUrl;
class StreamedFileWrite;

/// One file to fetch from the firmware server and save in the support directory.
struct DownloadRequest {
    QString serverPath;   ///< "/firmware.bin", "/utils/linux/flasher", ...
    QString fileName;     ///< Saved under this name, directly in the support directory.
    QString announcement; ///< Published before the request; empty: nothing.
    bool executable = false;
    /// Lower-case hex SHA-256 the body must have; empty: not checked.
    QString expectedSha256;
};

/// Fetches one file over HTTPS and puts it in place whole, writing its lines ("Saving
/// file...", "Saved in …") into the page's log; a failure or a refusal goes with `ended`
/// for the runner to write. The body goes into a file beside its place while it arrives, so the disk
/// works while the transfer goes on, and is checked against its digest where the
/// request names one. A body larger than maximumFileSize is refused before it fills the
/// memory. Redirects are followed here, to https only and at most maximumRedirects.
/// It ends by emitting `ended` once; its owner (the step's DownloadJob) deletes it.
class FileDownload : public QObject {
    Q_OBJECT

public:
    /// Redirects followed before a response counts; one more fails the download.
    static constexpr int maximumRedirects = 5;
    /// The largest file saved: far above any ESP32 image (16 MiB of flash at most)
    /// or flashing tool, far below what a technician's laptop can hold in memory.
    static constexpr qint64 maximumFileSize = qint64(128) * 1024 * 1024;
    /// How the limit reads in the line that refuses a file.
    static QString maximumFileSizeText() { return QStringLiteral("128 MiB"); }
    /// Writes tried when the old file cannot be replaced. On Windows a virus scanner (or
    /// a tool still running) holds a file for a moment, so about a second is allowed for
    /// it to let go; elsewhere a refused replace does not pass.
#ifdef Q_OS_WIN
    static constexpr int replaceAttempts = 5;
#else
    static constexpr int replaceAttempts = 1;
#endif
    static constexpr int replaceRetryInterval = 250; // ms

    /// The folder the file goes into, asked for once the first 200 answer is in.
    using FolderLookup = std::function<Result<QString>()>;

    FileDownload(HttpsClient client, DownloadRequest request, CommandLog *log, PlatformDescription platform,
                 FolderLookup folder, QObject *parent = nullptr);
    /// Dropped midway, it ends the transfer and takes its half-written file with it.
    ~FileDownload() override;

    void start();

    /// Whether an answer said "Connection: close": the server keeps no connection to reuse.
    bool serverClosesConnections() const {
        return m_serverClosesConnections;
    }

signals:
    /// A 200 answer's body begins; its length as the server announced it, if known.
    void bodyBegun(std::optional<qint64> announcedLength);
    /// All that has arrived of the body so far.
    void bodyArrived(qint64 bytes);
    /// The file is in place (success), or the download failed (the runner writes its line).
    void ended(StepOutcome outcome);

private:
    void get(const QUrl &url);
    /// The answer's status line and headers are in: a body announced too large is refused here.
    void handleHeaders(QNetworkReply *reply);
    /// Opens the file a 200 answer's body goes into as it arrives (once per answer), and
    /// the digest it is checked by.
    void beginSaving();
    /// Takes what has arrived of a 200 answer's body; other bodies are read and dropped.
    /// False once the file turned out too large (the download has then ended).
    bool takeBody(QNetworkReply *reply);
    void handleReply(QNetworkReply *reply);
    /// Ends the transfer of a file over the size limit and fails with a line that says so.
    void refuseOversized(QNetworkReply *reply);
    /// Puts the file in place and says where.
    void save(int attempt);
    /// Fails with it (the runner writes its line).
    void fail(const Failure &failure);
    void end(StepOutcome outcome);

    HttpsClient m_client;
    DownloadRequest m_request;
    QPointer<CommandLog> m_log;
    PlatformDescription m_platform;
    FolderLookup m_lookUpFolder;

    bool m_serverClosesConnections = false;
    /// The answer now coming, until it has finished or been refused.
    QPointer<QNetworkReply> m_reply;
    /// Where the file goes, once looked up.
    QString m_folder;
    /// Redirects followed so far.
    int m_redirects = 0;
    /// The current answer's body as far as it has arrived; kept only for a 200 answer.
    QByteArray m_body;
    /// Whether the current answer's file has been opened (or failed to be).
    bool m_savingBegun = false;
    /// The file as it is being written; none before a 200 answer, after a failure and
    /// once it is in place.
    std::unique_ptr<StreamedFileWrite> m_file;
    /// Why the folder could not be had, told where the file would be saved.
    std::optional<Failure> m_folderFailure;
    /// The current body's SHA-256 so far, when the request expects one.
    std::optional<QCryptographicHash> m_digest;
};
