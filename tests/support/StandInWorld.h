#pragma once

#include "FakePortSource.h"
#include "HttpsTestServer.h"
#include "PlatformDescription.h"
#include "Services.h"
#include "Settings.h"
#include "SysfsAdapterProbe.h"
#include "SupportDirectory.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

/// Everything the program meets outside itself, played on this machine: a firmware
/// server on loopback (HTTPS) serving the four images and the stand-in flashing tool,
/// an account API on a second loopback server, one serial port of the board's
/// adapter, a stand-in system for the adapter probe, and a temporary support
/// directory. The end-to-end test, the demo and the
/// screenshot driver all run the real window against it.
class StandInWorld {
public:
    /// The one port offered; a name no real device has.
    static QString portName();
    static QString portDescription();
    /// The stand-in account API's only user.
    static QString demoUsername() { return QStringLiteral("demo"); }
    static QString demoPassword() { return QStringLiteral("demo"); }
    static QString demoDisplayName() { return QStringLiteral("Demo Technician"); }
    /// The four image paths on the firmware server, in the order the program fetches them.
    static QStringList imagePaths();

    StandInWorld();
    ~StandInWorld();
    StandInWorld(const StandInWorld &) = delete;
    StandInWorld &operator=(const StandInWorld &) = delete;

    /// Makes the certificates, trusts them in this process and starts both servers;
    /// false, with the reason in `error`, if any of that failed.
    bool start(QString *error = nullptr);

    /// The services the program needs, from this world, with the caller's standard
    /// output. Only after a successful start().
    Services services(QIODevice &standardOutput);

    /// What the firmware server serves at `path` ("/firmware.bin", ...; the tool's path
    /// for this platform included).
    QByteArray servedBytes(const QString &path) const;
    /// The tool's path on the firmware server for this platform.
    QString toolServerPath() const;
    /// The support directory (created by the first download).
    QString supportDirectory() const;
    /// Where the downloaded tool lands.
    QString toolPath() const;

    /// Answers `path` with 404 from now on (`missing`) or serves it again.
    void setMissing(const QString &path, bool missing = true);
    /// Scripts the downloaded tool (see tests/fixtures/fake_flasher.cpp for the
    /// directives); the script sits beside the tool and outlives its downloads. An
    /// empty list removes it, and the tool plays a successful run again.
    bool setToolScript(const QStringList &directives);

    HttpsTestServer &firmwareServer() { return *m_firmware; }
    HttpsTestServer &accountServer() { return *m_account; }
    FakePortSource &ports() { return m_ports; }
    /// The stand-in system the adapter probe reads (sys/ and dev/ below it); empty
    /// unless a test or the screenshot driver builds a tree there (SysfsTree).
    QString systemRoot() const { return m_temp.filePath(QStringLiteral("system")); }
    const Settings &settings() const { return m_settings; }

private:
    HttpsTestServer::Response answerFirmware(const HttpsTestServer::Request &request) const;
    HttpsTestServer::Response answerAccount(const HttpsTestServer::Request &request);

    QTemporaryDir m_temp;
    std::unique_ptr<HttpsTestServer> m_firmware;
    std::unique_ptr<HttpsTestServer> m_account;
    QMap<QString, QByteArray> m_served;
    QSet<QString> m_missing;
    FakePortSource m_ports;
    /// The stand-in system's technician is no administrator: uid 1000, in no group of a
    /// device file (root's permissions would hide every access problem).
    SysfsAdapterProbe m_adapterProbe{systemRoot(), UserIdentity{1000, QStringLiteral("technician"), {1000}, {1000}, false}};
    PlatformDescription m_platform = PlatformDescription::current();
    Settings m_settings;
    std::optional<SupportDirectory> m_support;
    /// Tokens handed out by the account API; each renewal adds one.
    QSet<QByteArray> m_tokens;
};
