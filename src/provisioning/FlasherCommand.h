#pragma once

#include "FirmwareImages.h"
#include "PlatformDescription.h"

#include <QList>
#include <QString>
#include <QStringList>

/// A run of the flashing tool: the program's path and its arguments, one list entry
/// per argument, handed to the system as they are (no shell, no splitting).
struct FlasherCommand {
    QString program;
    QStringList arguments;

    /// Erases the whole flash of the board on the given port. Without a port the tool
    /// would try every serial port of the machine and erase the first chip that answers.
    static FlasherCommand erase(const PlatformDescription &platform, const QString &supportDirectory,
                                const QString &portName);
    /// The images install() writes (firmwareImages()), in the order the tool writes them.
    static QList<FirmwareImage> installedImages();

    /// Writes the four images from the support directory through the given port.
    static FlasherCommand install(const PlatformDescription &platform, const QString &supportDirectory,
                                  const QString &portName);

    friend bool operator==(const FlasherCommand &, const FlasherCommand &) = default;
};
