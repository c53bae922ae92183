#pragma once

#include <QString>

/// Names of the firmware images in the support directory. The flashing tool's name
/// depends on the platform (PlatformDescription::flasherFileName()).
namespace ProvisioningFiles {
inline QString firmware() {
    return QStringLiteral("firmware.bin");
}
inline QString bootApp() {
    return QStringLiteral("boot_app0.bin");
}
inline QString bootloader() {
    return QStringLiteral("bootloader_dio_40m.bin");
}
inline QString partitions() {
    return QStringLiteral("partitions.bin");
}
} // namespace ProvisioningFiles
