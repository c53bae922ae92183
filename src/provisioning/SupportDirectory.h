#pragma once

#include <QString>

/// The directory that holds the downloaded flashing tool and firmware images. The
/// program uses the per-user application data directory; tests and demos give a
/// directory of their own.
class SupportDirectory {
public:
    struct Lookup {
        /// Absolute path, with '/' as separator (Qt's form); empty on failure.
        QString path;
        /// Empty when the directory is usable, otherwise what went wrong.
        QString error;
        bool ok() const { return error.isEmpty(); }
    };

    /// The platform's per-user application data directory (QStandardPaths::AppDataLocation).
    static SupportDirectory standard();
    /// A directory of the caller's choice.
    explicit SupportDirectory(QString path);

    /// Finds the directory and creates it when it is missing.
    Lookup locate() const;

private:
    SupportDirectory() = default;

    bool m_standard = false;
    QString m_path;
};
