#include "ProvisioningSteps.h"

#include "CommandLog.h"
#include "DownloadJob.h"
#include "FirmwareImages.h"
#include "FlasherRun.h"
#include "PlatformDescription.h"
#include "Settings.h"
#include "StepList.h"
#include "StepRuns.h"
#include "SupportDirectory.h"

namespace ProvisioningSteps {

namespace {

/// What every step works with: the list's services and the owner of its runs.
struct StepWork {
    StepServices services;
    StepRuns *runs;
};

// Checks what every download needs before the first request; the runner shows the
// error as one line, which for a setting names the variable to fix.
void startDownload(const StepWork &work, const StepContext &context, QList<DownloadRequest> requests,
                   ActionItem::Completion done) {
    const Result<HttpsServer> server = HttpsServer::firmware(work.services.settings);
    if (!server.ok()) {
        done(StepOutcome::error(server.failure().reason));
        return;
    }
    auto *job = new DownloadJob(server.value(), std::move(requests), context.log, work.services.platform,
                                work.services.supportDirectory, std::move(done), work.runs);
    job->setNetwork(work.runs->network());
    job->setProgressReport(context.progress);
    job->start();
}

/// "Download Files": fetches the firmware images into the support directory.
struct DownloadFiles : StepWork {
    void operator()(const StepContext &context, ActionItem::Completion done) const {
        if (context.log)
            context.log->appendQuiet(QStringLiteral("Starting firmware download..."));
        QList<DownloadRequest> requests;
        for (const FirmwareImage &image : firmwareImages())
            requests.append({image.serverPath, image.fileName, image.announcement});
        startDownload(*this, context, std::move(requests), std::move(done));
    }
};

/// "Download Tools": fetches the flashing tool for this platform into the support directory.
struct DownloadTools : StepWork {
    void operator()(const StepContext &context, ActionItem::Completion done) const {
        if (context.log)
            context.log->appendQuiet(QStringLiteral("Starting download..."));
        // A digest that is set but malformed must not silently turn the check off.
        if (const QString error = services.settings.flasherSha256Error(); !error.isEmpty()) {
            done(StepOutcome::error(error));
            return;
        }
        DownloadRequest tool{services.platform.flasherServerPath(), services.platform.flasherFileName(), {}};
        tool.executable = true;
        tool.expectedSha256 = services.settings.flasherSha256();
        startDownload(*this, context, {tool}, std::move(done));
    }
};

/// "Erase Chip": erases the whole flash with the flashing tool.
struct EraseChip : StepWork {
    void operator()(const StepContext &context, ActionItem::Completion done) const {
        (new FlasherRun(FlasherRun::Kind::Erase, services, context, std::move(done), runs))->start();
    }
};

/// "Install Firmware": writes the firmware images with the flashing tool.
struct InstallFirmware : StepWork {
    void operator()(const StepContext &context, ActionItem::Completion done) const {
        (new FlasherRun(FlasherRun::Kind::Install, services, context, std::move(done), runs))->start();
    }
};

ActionItem *makeStep(StepId step, const StepWork &work) {
    switch (step) {
    case StepId::DownloadFiles:
        return new ActionItem(QStringLiteral("downloadFiles"), QStringLiteral("Download Files"), DownloadFiles{work});
    case StepId::DownloadTools:
        return new ActionItem(QStringLiteral("downloadTools"), QStringLiteral("Download Tools"), DownloadTools{work});
    case StepId::EraseChip:
        return new ActionItem(QStringLiteral("eraseChip"), QStringLiteral("Erase Chip"), EraseChip{work});
    case StepId::InstallFirmware:
        return new ActionItem(QStringLiteral("installFirmware"), QStringLiteral("Install Firmware"),
                              InstallFirmware{work});
    }
    Q_UNREACHABLE();
    return nullptr;
}

} // namespace

StepList *makeSteps(const StepServices &services, const QList<StepId> &steps, QObject *parent) {
    auto *list = new StepList(parent);
    const StepWork work{services, new StepRuns(list)};
    for (StepId step : steps)
        list->append(makeStep(step, work));
    return list;
}

} // namespace ProvisioningSteps
