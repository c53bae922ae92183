#include "SupportDirectory.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

SupportDirectory SupportDirectory::standard() {
    SupportDirectory directory;
    directory.m_standard = true;
    return directory;
}

SupportDirectory::SupportDirectory(QString path)
    : m_path(std::move(path)) {}

Result<QString> SupportDirectory::locate() const {
    // Asked at every lookup, not once: the application's name decides the path and
    // may be set after this object was made.
    const QString path =
        m_standard ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : m_path;
    if (path.isEmpty())
        return Failure{QStringLiteral("The system names no per-user application data directory")};
    const QString absolute = QDir(path).absolutePath();
    // Through the standard library rather than QDir::mkpath, which keeps the system's
    // reason to itself.
    const std::filesystem::path native(absolute.toStdU16String());
    std::error_code error;
    std::filesystem::create_directories(native, error);
    if (!error && !std::filesystem::is_directory(native, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        return Failure{QStringLiteral("Cannot create the support directory %1: %2")
                           .arg(QDir::toNativeSeparators(absolute),
                                causeFromSystemText(QString::fromLocal8Bit(error.message())))};
    return absolute;
}
