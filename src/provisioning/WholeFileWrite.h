#pragma once

#include <QByteArray>
#include <QString>

struct WholeFileWrite {
    enum class Status {
        Written,
        /// The new file was complete, but the old one could not be replaced (on Windows:
        /// another program holds it open). Nothing changed; trying again may succeed.
        ReplaceRefused,
        /// Anything else; nothing changed.
        Failed,
    };
    Status status = Status::Failed;
    /// Why it was not written, in plain words ("no space left on the device"); empty
    /// when it was.
    QString cause;

    bool written() const { return status == Status::Written; }
};

/// Writes `bytes` next to `path` and puts the file in place only once it is whole, so
/// that a failure at any point leaves the old file as it was. An executable file is
/// runnable by its owner only, from the moment it is in place.
WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes, bool executable);
