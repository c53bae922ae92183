#pragma once

#include "ActionItem.h"
#include "DownloadProgress.h"
#include "Failure.h"
#include "PlatformDescription.h"
#include "SupportDirectory.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class CommandLog;
class QNetworkAccessManager;
class QNetworkReply;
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

/// Fetches a list of files one after another over HTTPS and saves each one whole,
/// writing the download step's lines into the page's log. A file is written next to its
/// place while it arrives and put in place once it came whole, so the disk works while
/// the transfer goes on. It stops at the first
/// failure, which it hands on as one line that names the file and the cause; files
/// saved before it stay saved. A body larger than maximumFileSize is
/// refused before it fills the memory, and a server that sends nothing for the idle
/// timeout fails the transfer. The job owns its network client, so a
/// connection (and its TLS state) never outlives one step run. It deletes itself
/// after calling the completion; its parent (the list's StepRuns) ends it before that
/// when it goes first.
class DownloadJob : public QObject {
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

    DownloadJob(QString host, QList<DownloadRequest> requests, CommandLog *log, PlatformDescription platform,
                SupportDirectory directory, ActionItem::Completion done, QObject *parent = nullptr);
    ~DownloadJob() override;

    /// Each request fails once it has received nothing for this long; none: no limit.
    void setIdleTimeout(std::chrono::milliseconds timeout) {
        m_idleTimeout = timeout;
    }

    /// Told how far the step is whenever the figure changes.
    void setProgressReport(ProgressReport report) { m_reportProgress = std::move(report); }

    /// Requests go through this client (owned elsewhere, shared with other downloads)
    /// rather than one of the job's own. Set before start().
    void setNetwork(QNetworkAccessManager *network);

    void start();

private:
    void sendNext();
    void get(const QUrl &url);
    /// The answer's status line and headers are in: a body announced too large is refused here.
    void handleHeaders(QNetworkReply *reply);
    /// Opens the file a 200 answer's body goes into as it arrives (once per answer), and
    /// the digest it is checked by.
    void beginSaving();
    /// Takes what has arrived of a 200 answer's body; other bodies are read and dropped.
    /// False once the file turned out too large (the job has then finished).
    bool takeBody(QNetworkReply *reply);
    void handleReply(QNetworkReply *reply);
    /// Ends the transfer of a file over the size limit and fails the step with a line that says so.
    void refuseOversized(QNetworkReply *reply);
    /// Puts the current request's file in place, says where, then moves on to the next
    /// request.
    void saveAndContinue(int attempt);
    void reportProgress(bool changed);
    /// Fails the step with it (the runner writes its line).
    void fail(const Failure &failure);
    void finish(StepOutcome outcome);

    QString m_host;
    QList<DownloadRequest> m_requests;
    QPointer<CommandLog> m_log;
    PlatformDescription m_platform;
    SupportDirectory m_supportDirectory;
    ActionItem::Completion m_done;
    std::chrono::milliseconds m_idleTimeout{0};

    QPointer<QNetworkAccessManager> m_network;
    /// Whether an answer said "Connection: close": the server keeps no connection to reuse.
    bool m_serverClosesConnections = false;
    /// The answer now coming, until it has finished or been refused.
    QPointer<QNetworkReply> m_reply;
    qsizetype m_next = 0;
    /// Looked up at the first 200 answer and reused for the rest of the run.
    QString m_directory;
    /// Redirects followed for the current file.
    int m_redirects = 0;
    /// The current answer's body as far as it has arrived; kept only for a 200 answer.
    QByteArray m_body;
    /// Whether the current answer's file has been opened (or failed to be).
    bool m_savingBegun = false;
    /// The current file as it is being written; none before a 200 answer, after a
    /// failure and once it is in place.
    std::unique_ptr<StreamedFileWrite> m_file;
    /// Why the support directory could not be had, told where the file would be saved.
    std::optional<Failure> m_directoryFailure;
    /// The current body's SHA-256 so far, when the request expects one.
    std::optional<QCryptographicHash> m_digest;
    /// What the TLS layer held against the current server's certificate, if anything.
    QList<QSslError> m_sslErrors;
    DownloadProgress m_progress;
    ProgressReport m_reportProgress;
};
