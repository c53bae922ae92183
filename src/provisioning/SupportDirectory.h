#pragma once

#include "Result.h"

#include <QString>

/// The directory that holds the downloaded flashing tool and firmware images. The
/// program uses the per-user application data directory; tests and demos give a
/// directory of their own.
class SupportDirectory {
public:
    /// The platform's per-user application data directory (QStandardPaths::AppDataLocation).
    static SupportDirectory standard();
    /// A directory of the caller's choice.
    explicit SupportDirectory(QString path);

    /// Finds the directory and creates it when it is missing. The path is absolute,
    /// with '/' as separator (Qt's form); a failure says which directory and why.
    Result<QString> locate() const;

private:
    SupportDirectory() = default;

    bool m_standard = false;
    QString m_path;
};
