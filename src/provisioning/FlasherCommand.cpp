#include "FlasherCommand.h"

#include <algorithm>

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

QList<FirmwareImage> FlasherCommand::installedImages() {
    // In flash order, as the tool expects them.
    QList<FirmwareImage> images = firmwareImages();
    std::sort(images.begin(), images.end(),
              [](const FirmwareImage &a, const FirmwareImage &b) { return a.flashAddress < b.flashAddress; });
    return images;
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
    for (const FirmwareImage &image : installedImages())
        arguments << QStringLiteral("0x%1").arg(image.flashAddress, 0, 16)
                  << platform.join(supportDirectory, image.fileName);
    return {toolPath(platform, supportDirectory), arguments};
}
