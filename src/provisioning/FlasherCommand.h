#pragma once

#include "PlatformDescription.h"

#include <QString>
#include <QStringList>

/// A run of the flashing tool: the program's path and its arguments, one list entry
/// per argument, handed to the system as they are (no shell, no splitting).
struct FlasherCommand {
    QString program;
    QStringList arguments;

    /// Erases the whole flash; the tool picks the port itself.
    static FlasherCommand erase(const PlatformDescription &platform, const QString &supportDirectory);
    /// Writes the four images from the support directory through the given port.
    static FlasherCommand install(const PlatformDescription &platform, const QString &supportDirectory,
                                  const QString &portName);

    friend bool operator==(const FlasherCommand &, const FlasherCommand &) = default;
};
