#include "SupportDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

SupportDirectory SupportDirectory::standard() {
    SupportDirectory directory;
    directory.m_standard = true;
    return directory;
}

SupportDirectory::SupportDirectory(QString path)
    : m_path(std::move(path)) {}

SupportDirectory::Lookup SupportDirectory::locate() const {
    // Asked at every lookup, not once: the application's name decides the path and
    // may be set after this object was made.
    const QString path =
        m_standard ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : m_path;
    if (path.isEmpty())
        return {{}, QStringLiteral("The system names no per-user application data directory")};
    const QString absolute = QDir(path).absolutePath();
    if (!QDir().mkpath(absolute) || !QFileInfo(absolute).isDir())
        return {
            {},
            QStringLiteral("Cannot create the support directory %1").arg(QDir::toNativeSeparators(absolute))};
    return {absolute, {}};
}
