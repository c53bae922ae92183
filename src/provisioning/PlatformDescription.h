#pragma once

#include <QChar>
#include <QString>

/// The few facts about the operating system that the provisioning steps put into
/// server paths, file names and command lines. The program uses current(); tests
/// build the other platforms' descriptions so their forms are checked on any machine.
class PlatformDescription {
public:
    PlatformDescription(QString osName, QChar separator);

    static PlatformDescription current();
    static PlatformDescription forWindows();
    static PlatformDescription forLinux();
    static PlatformDescription forMacos();

    /// The system's own lower-case name: "windows", "linux" or "macos".
    QString osName() const { return m_osName; }
    QChar separator() const { return m_separator; }
    bool isWindows() const { return m_osName == QLatin1String("windows"); }

    /// The flashing tool's file name: "flasher", with ".exe" on Windows.
    QString flasherFileName() const;
    /// The tool's path on the firmware server: "/utils/<os>/<file name>".
    QString flasherServerPath() const;

    /// `path` written with this platform's separator (Qt hands paths out with '/').
    QString nativePath(const QString &path) const;
    /// Directory, separator and file name, joined with nothing in between.
    QString join(const QString &directory, const QString &fileName) const;

private:
    QString m_osName;
    QChar m_separator;
};
