#pragma once

#include <QList>
#include <QString>

/// One firmware image: where the server has it, the name it is saved under in the
/// support directory, and where in the flash the tool writes it.
struct FirmwareImage {
    QString serverPath;
    QString fileName;
    quint64 flashAddress;
    /// The line "Download Files" publishes before fetching it; empty: none (the step's
    /// own start line stands for the first image).
    QString announcement;
};

/// The firmware images, in the order "Download Files" fetches them: the one list both
/// the downloads and the tool's install command are made from. The flashing tool's own
/// file depends on the platform (PlatformDescription::flasherFileName()).
inline const QList<FirmwareImage> &firmwareImages() {
    static const QList<FirmwareImage> images{
        {QStringLiteral("/firmware.bin"), QStringLiteral("firmware.bin"), 0x10000, {}},
        {QStringLiteral("/bootloaders/boot_app0.bin"), QStringLiteral("boot_app0.bin"), 0xe000,
         QStringLiteral("Starting boot partition download...")},
        {QStringLiteral("/bootloaders/bootloader_dio_40m.bin"), QStringLiteral("bootloader_dio_40m.bin"), 0x1000,
         QStringLiteral("Starting bootloader download...")},
        {QStringLiteral("/bootloaders/partitions.bin"), QStringLiteral("partitions.bin"), 0x8000,
         QStringLiteral("Starting partitions download...")},
    };
    return images;
}
