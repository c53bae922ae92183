#include "provisioning/ProvisioningSteps.h"

#include "app/Services.h"
#include "app/Settings.h"
#include "provisioning/CompleteLater.h"
#include "provisioning/DownloadJob.h"
#include "provisioning/FlasherRun.h"
#include "provisioning/PlatformDescription.h"
#include "provisioning/ProvisioningFiles.h"
#include "provisioning/SupportDirectory.h"
#include "runner/Glyphs.h"
#include "state/CommandLog.h"
#include "state/StepList.h"
#include "state/Store.h"

namespace {

// Checks what every download needs before the first request; the runner shows the
// error as one line, which for a setting names the variable to fix.
void startDownload(const StepContext &context, QList<DownloadRequest> requests, ActionItem::Completion done) {
    const Services *services = context.store ? &context.store->services() : nullptr;
    if (!services || !services->settings || !services->supportDirectory) {
        completeLater(std::move(done), StepOutcome::error(QStringLiteral("The download step is not set up")));
        return;
    }
    const Settings &settings = *services->settings;
    for (const QString &error : {settings.firmwareHostError(), settings.networkIdleTimeoutError()}) {
        if (!error.isEmpty()) {
            completeLater(std::move(done), StepOutcome::error(error));
            return;
        }
    }
    const PlatformDescription platform =
        services->platform ? *services->platform : PlatformDescription::current();
    auto *job = new DownloadJob(settings.firmwareHost(), std::move(requests), context.log, platform,
                                *services->supportDirectory, std::move(done));
    job->setIdleTimeout(settings.networkIdleTimeout());
    job->start();
}

} // namespace

namespace ProvisioningSteps {

void downloadFiles(const StepContext &context, ActionItem::Completion done) {
    if (context.log)
        context.log->appendQuiet(QStringLiteral("Starting firmware download..."));
    startDownload(context,
                  {
                      {QStringLiteral("/firmware.bin"), ProvisioningFiles::firmware(), {}},
                      {QStringLiteral("/bootloaders/boot_app0.bin"), ProvisioningFiles::bootApp(),
                       QStringLiteral("Starting boot partition download...")},
                      {QStringLiteral("/bootloaders/bootloader_dio_40m.bin"), ProvisioningFiles::bootloader(),
                       QStringLiteral("Starting bootloader download...")},
                      {QStringLiteral("/bootloaders/partitions.bin"), ProvisioningFiles::partitions(),
                       QStringLiteral("Starting partitions download...")},
                  },
                  std::move(done));
}

void downloadTools(const StepContext &context, ActionItem::Completion done) {
    if (context.log)
        context.log->appendQuiet(QStringLiteral("Starting download..."));
    const Services *services = context.store ? &context.store->services() : nullptr;
    const Settings *settings = services ? services->settings : nullptr;
    // A digest that is set but malformed must not silently turn the check off.
    if (settings && !settings->flasherSha256Error().isEmpty()) {
        completeLater(std::move(done), StepOutcome::error(settings->flasherSha256Error()));
        return;
    }
    const PlatformDescription platform =
        services && services->platform ? *services->platform : PlatformDescription::current();
    DownloadRequest tool{platform.flasherServerPath(), platform.flasherFileName(), {}};
    tool.executable = true;
    tool.expectedSha256 = settings ? settings->flasherSha256() : QString();
    startDownload(context, {tool}, std::move(done));
}

namespace {
// The store owns every tool run while it lasts, so that the end of the program ends
// the tool too (see FlasherRuns).
void startFlasherRun(FlasherRun::Kind kind, const StepContext &context, ActionItem::Completion done) {
    auto *run = new FlasherRun(kind, context, std::move(done));
    if (context.store)
        context.store->flasherRuns()->adopt(run);
    run->start();
}
} // namespace

void eraseChip(const StepContext &context, ActionItem::Completion done) {
    startFlasherRun(FlasherRun::Kind::Erase, context, std::move(done));
}

void installFirmware(const StepContext &context, ActionItem::Completion done) {
    startFlasherRun(FlasherRun::Kind::Install, context, std::move(done));
}

namespace {
ActionItem *downloadFilesItem() {
    return new ActionItem(QStringLiteral("Download Files"), Glyphs::downloadFiles(), &downloadFiles);
}
ActionItem *downloadToolsItem() {
    return new ActionItem(QStringLiteral("Download Tools"), Glyphs::downloadTool(), &downloadTools);
}
ActionItem *eraseChipItem() {
    return new ActionItem(QStringLiteral("Erase Chip"), Glyphs::erase(), &eraseChip);
}
ActionItem *installFirmwareItem() {
    return new ActionItem(QStringLiteral("Install Firmware"), Glyphs::install(), &installFirmware);
}
} // namespace

StepList *makeFlashActions(QObject *parent) {
    auto *list = new StepList(parent);
    list->append(downloadFilesItem());
    list->append(downloadToolsItem());
    list->append(installFirmwareItem());
    return list;
}

StepList *makeResetActions(QObject *parent) {
    auto *list = new StepList(parent);
    list->append(downloadFilesItem());
    list->append(downloadToolsItem());
    list->append(eraseChipItem());
    list->append(installFirmwareItem());
    return list;
}

} // namespace ProvisioningSteps
