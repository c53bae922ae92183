#include "ProvisioningSteps.h"

#include "CommandLog.h"
#include "CompleteLater.h"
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

// Checks what every download needs before the first request; the runner shows the
// error as one line, which for a setting names the variable to fix.
void startDownload(const StepServices &services, StepRuns *runs, const StepContext &context,
                   QList<DownloadRequest> requests, ActionItem::Completion done) {
    const Settings &settings = services.settings;
    for (const QString &error : {settings.firmwareHostError(), settings.networkIdleTimeoutError()}) {
        if (!error.isEmpty()) {
            completeLater(std::move(done), StepOutcome::error(error));
            return;
        }
    }
    auto *job = new DownloadJob(settings.firmwareHost(), std::move(requests), context.log, services.platform,
                                services.supportDirectory, std::move(done), runs);
    job->setIdleTimeout(settings.networkIdleTimeout());
    job->setProgressReport(context.progress);
    job->start();
}

/// Fetches the four firmware images into the support directory.
void downloadFiles(const StepServices &services, StepRuns *runs, const StepContext &context,
                   ActionItem::Completion done) {
    if (context.log)
        context.log->appendQuiet(QStringLiteral("Starting firmware download..."));
    QList<DownloadRequest> requests;
    for (const FirmwareImage &image : firmwareImages())
        requests.append({image.serverPath, image.fileName, image.announcement});
    startDownload(services, runs, context, std::move(requests), std::move(done));
}

/// Fetches the flashing tool for this platform into the support directory.
void downloadTools(const StepServices &services, StepRuns *runs, const StepContext &context,
                   ActionItem::Completion done) {
    if (context.log)
        context.log->appendQuiet(QStringLiteral("Starting download..."));
    // A digest that is set but malformed must not silently turn the check off.
    if (const QString error = services.settings.flasherSha256Error(); !error.isEmpty()) {
        completeLater(std::move(done), StepOutcome::error(error));
        return;
    }
    DownloadRequest tool{services.platform.flasherServerPath(), services.platform.flasherFileName(), {}};
    tool.executable = true;
    tool.expectedSha256 = services.settings.flasherSha256();
    startDownload(services, runs, context, {tool}, std::move(done));
}

/// Erases the whole flash with the flashing tool.
void eraseChip(const StepServices &services, StepRuns *runs, const StepContext &context,
               ActionItem::Completion done) {
    (new FlasherRun(FlasherRun::Kind::Erase, services, context, std::move(done), runs))->start();
}

/// Writes the four images with the flashing tool.
void installFirmware(const StepServices &services, StepRuns *runs, const StepContext &context,
                     ActionItem::Completion done) {
    (new FlasherRun(FlasherRun::Kind::Install, services, context, std::move(done), runs))->start();
}

using Step = void (*)(const StepServices &, StepRuns *, const StepContext &, ActionItem::Completion);

// Binds the list's services and the owner of its runs into the step's run function.
void append(StepList *list, const StepServices &services, StepRuns *runs, const QString &name,
            const QString &icon, Step step) {
    list->append(new ActionItem(
        name, icon, [services, runs, step](const StepContext &context, ActionItem::Completion done) {
            step(services, runs, context, std::move(done));
        }));
}

} // namespace

StepList *makeSteps(const StepServices &services, const StepIcons &icons, const QList<StepId> &steps,
                    QObject *parent) {
    auto *list = new StepList(parent);
    auto *runs = new StepRuns(list);
    for (StepId step : steps) {
        switch (step) {
        case StepId::DownloadFiles:
            append(list, services, runs, QStringLiteral("Download Files"), icons.downloadFiles, &downloadFiles);
            break;
        case StepId::DownloadTools:
            append(list, services, runs, QStringLiteral("Download Tools"), icons.downloadTools, &downloadTools);
            break;
        case StepId::EraseChip:
            append(list, services, runs, QStringLiteral("Erase Chip"), icons.eraseChip, &eraseChip);
            break;
        case StepId::InstallFirmware:
            append(list, services, runs, QStringLiteral("Install Firmware"), icons.installFirmware,
                   &installFirmware);
            break;
        }
    }
    return list;
}

} // namespace ProvisioningSteps
