#include "FlasherCommand.h"

#include "ProvisioningFiles.h"

namespace {
QString toolPath(const PlatformDescription &platform, const QString &supportDirectory) {
    return platform.join(supportDirectory, platform.flasherFileName());
}
} // namespace

FlasherCommand FlasherCommand::erase(const PlatformDescription &platform, const QString &supportDirectory,
                                     const QString &portName) {
    return {toolPath(platform, supportDirectory),
            {QStringLiteral("--port"), portName, QStringLiteral("erase_flash")}};
}

QList<FlasherCommand::Image> FlasherCommand::installedImages() {
    return {
        {0x1000, ProvisioningFiles::bootloader()},
        {0x8000, ProvisioningFiles::partitions()},
        {0xe000, ProvisioningFiles::bootApp()},
        {0x10000, ProvisioningFiles::firmware()},
    };
}

FlasherCommand FlasherCommand::install(const PlatformDescription &platform, const QString &supportDirectory,
                                       const QString &portName) {
    QStringList arguments{
        QStringLiteral("--chip"),       QStringLiteral("esp32"),
        QStringLiteral("--port"),       portName,
        QStringLiteral("--baud"),       QStringLiteral("2000000"),
        QStringLiteral("--before"),     QStringLiteral("default_reset"),
        QStringLiteral("--after"),      QStringLiteral("hard_reset"),
        QStringLiteral("write_flash"),  QStringLiteral("-z"),
        QStringLiteral("--flash_mode"), QStringLiteral("dio"),
        QStringLiteral("--flash_freq"), QStringLiteral("40m"),
        QStringLiteral("--flash_size"), QStringLiteral("detect"),
    };
    for (const Image &image : installedImages())
        arguments << QStringLiteral("0x%1").arg(image.offset, 0, 16)
                  << platform.join(supportDirectory, image.fileName);
    return {toolPath(platform, supportDirectory), arguments};
}
