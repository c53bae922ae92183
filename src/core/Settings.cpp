#include "Settings.h"

#include <QHostAddress>
#include <QRegularExpression>

#ifndef TESSARO_DEFAULT_FIRMWARE_HOST
#define TESSARO_DEFAULT_FIRMWARE_HOST ""
#endif
#ifndef TESSARO_DEFAULT_ACCOUNT_HOST
#define TESSARO_DEFAULT_ACCOUNT_HOST ""
#endif
#ifndef TESSARO_DEFAULT_FLASHER_SHA256
#define TESSARO_DEFAULT_FLASHER_SHA256 ""
#endif

Settings::Settings(QString firmwareHost, QString accountHost, QString flasherSha256)
    : m_firmwareHost(firmwareHost.trimmed())
    , m_accountHost(accountHost.trimmed())
    , m_flasherSha256(flasherSha256.trimmed().toLower()) {}

Settings Settings::fromEnvironment(const QProcessEnvironment &environment) {
    // An empty variable counts as set: it is how a user turns a built-in default off.
    auto pick = [&](const QString &variable, const char *fallback) {
        return environment.contains(variable) ? environment.value(variable) : QString::fromUtf8(fallback);
    };
    return Settings(pick(firmwareHostVariable, TESSARO_DEFAULT_FIRMWARE_HOST),
                    pick(accountHostVariable, TESSARO_DEFAULT_ACCOUNT_HOST),
                    pick(flasherSha256Variable, TESSARO_DEFAULT_FLASHER_SHA256));
}

bool Settings::isValidHost(const QString &host) {
    static const QRegularExpression hostAndPort(
        QStringLiteral(R"(^(?:\[([0-9A-Fa-f:.]+)\]|([A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)"
                       R"((?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*))(?::([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch match = hostAndPort.match(host);
    if (!match.hasMatch() || host.size() > 260)
        return false;
    if (match.capturedLength(1) > 0 &&
        QHostAddress(match.captured(1)).protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    if (match.capturedLength(3) > 0) {
        const int port = match.captured(3).toInt();
        if (port < 1 || port > 65535)
            return false;
    }
    return true;
}

QString Settings::hostError(const QString &host, const QString &variable) {
    if (host.isEmpty())
        return QStringLiteral("No server configured: set %1 to the server's host name (host or host:port)")
            .arg(variable);
    if (!isValidHost(host))
        return QStringLiteral("%1 is not a host name or host:port: \"%2\"").arg(variable, host);
    return {};
}

QString Settings::flasherSha256Error() const {
    static const QRegularExpression sha256Hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (m_flasherSha256.isEmpty() || sha256Hex.match(m_flasherSha256).hasMatch())
        return {};
    return QStringLiteral("%1 is not a SHA-256 digest (64 hexadecimal digits)").arg(flasherSha256Variable);
}
