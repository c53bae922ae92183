#include "DownloadJob.h"

#include "CommandLog.h"

#include <QNetworkAccessManager>

#include <utility>

DownloadJob::DownloadJob(HttpsServer server, QList<DownloadRequest> requests, CommandLog *log,
                         PlatformDescription platform, SupportDirectory directory,
                         ActionItem::Completion done, QObject *parent)
    : QObject(parent)
    , m_server(std::move(server))
    , m_requests(std::move(requests))
    , m_log(log)
    , m_platform(std::move(platform))
    , m_supportDirectory(std::move(directory))
    , m_done(std::move(done)) {}

void DownloadJob::setNetwork(QNetworkAccessManager *network) {
    m_network = network;
}

void DownloadJob::start() {
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    downloadNext();
}

void DownloadJob::downloadNext() {
    if (m_next == m_requests.size()) {
        finish(StepOutcome::success());
        return;
    }
    const DownloadRequest &request = m_requests.at(m_next);
    if (!request.announcement.isEmpty() && m_log)
        m_log->publish(request.announcement);

    auto *file = new FileDownload(
        HttpsClient(m_network, m_server), request, m_log, m_platform, [this] { return folder(); }, this);
    connect(file, &FileDownload::bodyBegun, this,
            [this](std::optional<qint64> length) { reportProgress(m_progress.begin(m_next, length)); });
    connect(file, &FileDownload::bodyArrived, this,
            [this](qint64 bytes) { reportProgress(m_progress.receive(m_next, bytes)); });
    connect(file, &FileDownload::ended, this, [this, file](StepOutcome outcome) {
        m_serverClosesConnections = m_serverClosesConnections || file->serverClosesConnections();
        file->deleteLater();
        if (!outcome.ok()) {
            finish(std::move(outcome));
            return;
        }
        ++m_next;
        downloadNext();
    });
    file->start();
}

Result<QString> DownloadJob::folder() {
    if (m_folder.isEmpty()) {
        const Result<QString> lookup = m_supportDirectory.locate();
        if (!lookup.ok())
            return lookup;
        m_folder = lookup.value();
    }
    return m_folder;
}

void DownloadJob::reportProgress(bool changed) {
    if (changed && m_reportProgress)
        m_reportProgress(m_progress.percent());
}

void DownloadJob::finish(StepOutcome outcome) {
    // A long-lived client holds on to what each closed connection leaves
    // (bench/README.md); from a server that closes every connection there is nothing to
    // reuse, so the client lets go of its connections.
    if (m_serverClosesConnections && m_network)
        m_network->clearConnectionCache();
    ActionItem::Completion done = std::move(m_done);
    m_done = nullptr;
    deleteLater();
    if (done)
        done(outcome);
}
