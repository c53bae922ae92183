#pragma once

#include "ActionItem.h"
#include "DownloadProgress.h"
#include "Result.h"
#include "FileDownload.h"
#include "HttpsClient.h"
#include "PlatformDescription.h"
#include "SupportDirectory.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class CommandLog;
class QNetworkAccessManager;

/// Fetches a list of files one after another over HTTPS (each a FileDownload) and saves
/// each one whole, writing the download step's lines into the page's log and telling
/// how far the step is. It stops at the first failure, whose line names the file and
/// the cause; files saved before it stay saved. The files share one network client, so
/// a server that keeps connections open serves them all over one. It deletes itself
/// after calling the completion; its parent (the list's StepRuns) ends it before that
/// when it goes first, and the file then coming goes with it.
class DownloadJob : public QObject {
    Q_OBJECT

public:
    DownloadJob(HttpsServer server, QList<DownloadRequest> requests, CommandLog *log,
                PlatformDescription platform, SupportDirectory directory, ActionItem::Completion done,
                QObject *parent = nullptr);

    /// Told how far the step is whenever the figure changes.
    void setProgressReport(ProgressReport report) { m_reportProgress = std::move(report); }

    /// Requests go through this client (owned elsewhere, shared with other downloads)
    /// rather than one of the job's own. Set before start().
    void setNetwork(QNetworkAccessManager *network);

    void start();

private:
    void downloadNext();
    /// The support directory, looked up at the first 200 answer and reused for the rest.
    Result<QString> folder();
    void reportProgress(bool changed);
    void finish(StepOutcome outcome);

    HttpsServer m_server;
    QList<DownloadRequest> m_requests;
    QPointer<CommandLog> m_log;
    PlatformDescription m_platform;
    SupportDirectory m_supportDirectory;
    ActionItem::Completion m_done;

    QPointer<QNetworkAccessManager> m_network;
    /// Whether an answer said "Connection: close": the server keeps no connection to reuse.
    bool m_serverClosesConnections = false;
    qsizetype m_next = 0;
    /// The support directory's path once looked up.
    QString m_folder;
    DownloadProgress m_progress;
    ProgressReport m_reportProgress;
};
