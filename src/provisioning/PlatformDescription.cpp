/*
 * Derives file names, server paths and local paths from two stored values, the system's name and
 * its separator. The name alone decides the ".exe" suffix, while the separator shapes local paths
 * only.
 */
#include "PlatformDescription.h"

PlatformDescription::PlatformDescription(QString osName, QChar separator)
    : m_osName(std::move(osName))
    , m_separator(separator) {}

PlatformDescription PlatformDescription::current() {
#if defined(Q_OS_WIN)
    return forWindows();
#elif defined(Q_OS_MACOS)
    return forMacos();
#else
    // Any system that is neither Windows nor macOS is treated as Linux.
    return forLinux();
#endif
}

PlatformDescription PlatformDescription::forWindows() {
    return {QStringLiteral("windows"), QLatin1Char('\\')};
}

PlatformDescription PlatformDescription::forLinux() {
    return {QStringLiteral("linux"), QLatin1Char('/')};
}

PlatformDescription PlatformDescription::forMacos() {
    return {QStringLiteral("macos"), QLatin1Char('/')};
}

QString PlatformDescription::flasherFileName() const {
    return isWindows() ? QStringLiteral("flasher.exe") : QStringLiteral("flasher");
}

QString PlatformDescription::flasherServerPath() const {
    // Keeps '/' on every platform because this is a server path: "/utils/windows/flasher.exe".
    return QStringLiteral("/utils/") + m_osName + QLatin1Char('/') + flasherFileName();
}

QString PlatformDescription::nativePath(const QString &path) const {
    if (m_separator == QLatin1Char('/'))
        return path;
    QString native = path;
    native.replace(QLatin1Char('/'), m_separator);
    return native;
}

QString PlatformDescription::join(const QString &directory, const QString &fileName) const {
    // Only the directory is converted: on Windows "C:/data" and "a.bin" give "C:\data\a.bin". A
    // directory that already ends in a separator gets a second one.
    return nativePath(directory) + m_separator + fileName;
}
