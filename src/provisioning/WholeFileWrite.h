#pragma once

#include <QByteArray>
#include <QString>

enum class WholeFileWrite {
    Written,
    /// The new file was complete, but the old one could not be replaced (on Windows:
    /// another program holds it open). Nothing changed; trying again may succeed.
    ReplaceRefused,
    /// Anything else; nothing changed.
    Failed,
};

/// Writes `bytes` next to `path` and puts the file in place only once it is whole, so
/// that a failure at any point leaves the old file as it was. An executable file is
/// runnable by its owner only, from the moment it is in place.
WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes, bool executable);
