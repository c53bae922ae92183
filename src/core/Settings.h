#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>

/// The program's few settings: where the firmware server and the account API live, the
/// flashing tool's expected digest and how long a silent server is waited for. Each comes from an environment
/// variable and falls back to the default fixed when the program was built.
class Settings {
public:
    static inline const QString firmwareHostVariable = QStringLiteral("TESSARO_FIRMWARE_HOST");
    static inline const QString accountHostVariable = QStringLiteral("TESSARO_ACCOUNT_HOST");
    static inline const QString flasherSha256Variable = QStringLiteral("TESSARO_FLASHER_SHA256");
    static inline const QString networkIdleTimeoutVariable = QStringLiteral("TESSARO_NETWORK_IDLE_TIMEOUT_S");

    Settings() = default;
    Settings(QString firmwareHost, QString accountHost, QString flasherSha256,
             QString networkIdleTimeoutSeconds = defaultNetworkIdleTimeoutSeconds());

    /// The built-in silence limit, in seconds as the variable takes it ("60").
    static QString defaultNetworkIdleTimeoutSeconds();

    /// The build-time defaults, each overridden by its variable when that is set.
    static Settings
    fromEnvironment(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    QString firmwareHost() const { return m_firmwareHost; }
    QString accountHost() const { return m_accountHost; }
    /// Lower-case hex digest; empty when no check is configured.
    QString flasherSha256() const { return m_flasherSha256; }
    /// How long a network request may receive nothing before it counts as failed;
    /// zero while the setting is malformed (see networkIdleTimeoutError()).
    std::chrono::milliseconds networkIdleTimeout() const;

    /// Empty when the host is usable, otherwise the one line that tells the user what to fix.
    QString firmwareHostError() const { return hostError(m_firmwareHost, firmwareHostVariable); }
    QString accountHostError() const { return hostError(m_accountHost, accountHostVariable); }
    QString flasherSha256Error() const;
    QString networkIdleTimeoutError() const;

    /// A host name or IP address (IPv6 in brackets), optionally followed by ":port";
    /// nothing that could carry a path, credentials, a query or a scheme.
    static bool isValidHost(const QString &host);

private:
    static QString hostError(const QString &host, const QString &variable);

    QString m_firmwareHost;
    QString m_accountHost;
    QString m_flasherSha256;
    QString m_networkIdleTimeout = defaultNetworkIdleTimeoutSeconds();
};
