/*
 * Builds the argument lists for the flashing tool's two jobs, from the platform's file name rules,
 * the support directory and the port. Nothing here touches the disk or checks its input: an empty
 * port name would go out as an empty argument, so FlasherRun turns it away before calling.
 */
#include "FlasherCommand.h"

#include "ProvisioningFiles.h"

namespace {
QString toolPath(const PlatformDescription &platform, const QString &supportDirectory) {
    return platform.join(supportDirectory, platform.flasherFileName());
}
} // namespace

FlasherCommand FlasherCommand::erase(const PlatformDescription &platform, const QString &supportDirectory,
                                     const QString &portName) {
    // The port is an option of the tool itself, so it has to come before the subcommand.
    return {toolPath(platform, supportDirectory),
            {QStringLiteral("--port"), portName, QStringLiteral("erase_flash")}};
}

FlasherCommand FlasherCommand::install(const PlatformDescription &platform, const QString &supportDirectory,
                                       const QString &portName) {
    auto image = [&](const QString &fileName) { return platform.join(supportDirectory, fileName); };
    // Options ahead of write_flash belong to the tool, those after it to the subcommand. Each
    // offset must stand directly before its image, and an image must end before the next offset:
    // the bootloader has 0x8000 - 0x1000 = 0x7000 bytes, 28 KiB.
    return {toolPath(platform, supportDirectory),
            {
                QStringLiteral("--chip"),       QStringLiteral("esp32"),
                QStringLiteral("--port"),       portName,
                QStringLiteral("--baud"),       QStringLiteral("2000000"),
                QStringLiteral("--before"),     QStringLiteral("default_reset"),
                QStringLiteral("--after"),      QStringLiteral("hard_reset"),
                QStringLiteral("write_flash"),  QStringLiteral("-z"),
                QStringLiteral("--flash_mode"), QStringLiteral("dio"),
                QStringLiteral("--flash_freq"), QStringLiteral("40m"),
                QStringLiteral("--flash_size"), QStringLiteral("detect"),
                QStringLiteral("0x1000"),       image(ProvisioningFiles::bootloader()),
                QStringLiteral("0x8000"),       image(ProvisioningFiles::partitions()),
                QStringLiteral("0xe000"),       image(ProvisioningFiles::bootApp()),
                QStringLiteral("0x10000"),      image(ProvisioningFiles::firmware()),
            }};
}
