/*
 * Takes four text settings from the environment or the build's defaults and checks them on
 * request. The constructor only trims the texts and lower-cases the digest; it rejects nothing, so
 * a caller learns of a bad value from the matching error method, which returns an empty string
 * when there is nothing to report. The idle timeout stays text until asked for, and its getter and
 * its error method share one parser, so they agree.
 */
#include "Settings.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <limits>

#ifndef TESSARO_DEFAULT_FIRMWARE_HOST
#define TESSARO_DEFAULT_FIRMWARE_HOST ""
#endif
#ifndef TESSARO_DEFAULT_ACCOUNT_HOST
#define TESSARO_DEFAULT_ACCOUNT_HOST ""
#endif
#ifndef TESSARO_DEFAULT_FLASHER_SHA256
#define TESSARO_DEFAULT_FLASHER_SHA256 ""
#endif
#ifndef TESSARO_DEFAULT_NETWORK_IDLE_TIMEOUT_S
// Has to be a quoted string, because QStringLiteral below takes only a literal: "60", not 60.
#define TESSARO_DEFAULT_NETWORK_IDLE_TIMEOUT_S "60"
#endif

Settings::Settings(QString firmwareHost, QString accountHost, QString flasherSha256,
                   QString networkIdleTimeoutSeconds)
    : m_firmwareHost(firmwareHost.trimmed())
    , m_accountHost(accountHost.trimmed())
    , m_flasherSha256(flasherSha256.trimmed().toLower())
    , m_networkIdleTimeout(networkIdleTimeoutSeconds.trimmed()) {}

QString Settings::defaultNetworkIdleTimeoutSeconds() {
    return QStringLiteral(TESSARO_DEFAULT_NETWORK_IDLE_TIMEOUT_S);
}

Settings Settings::fromEnvironment(const QProcessEnvironment &environment) {
    // An empty variable counts as set: it is how a user turns a built-in default off.
    auto pick = [&](const QString &variable, const char *fallback) {
        // The fallback applies only when the variable is absent, so an empty idle timeout is
        // reported as malformed instead of becoming the default.
        return environment.contains(variable) ? environment.value(variable) : QString::fromUtf8(fallback);
    };
    return Settings(pick(firmwareHostVariable, TESSARO_DEFAULT_FIRMWARE_HOST),
                    pick(accountHostVariable, TESSARO_DEFAULT_ACCOUNT_HOST),
                    pick(flasherSha256Variable, TESSARO_DEFAULT_FLASHER_SHA256),
                    pick(networkIdleTimeoutVariable, TESSARO_DEFAULT_NETWORK_IDLE_TIMEOUT_S));
}

bool Settings::isValidHost(const QString &host) {
    // Group 1 is a bracketed address, group 2 a dotted name whose labels have 1 to 63 characters
    // and no hyphen at either end, group 3 the port. An IPv4 address passes as a name.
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
    // Lower case is enough, since the constructor has already converted the digest.
    static const QRegularExpression sha256Hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (m_flasherSha256.isEmpty() || sha256Hex.match(m_flasherSha256).hasMatch())
        return {};
    return QStringLiteral("%1 is not a SHA-256 digest (64 hexadecimal digits)").arg(flasherSha256Variable);
}

namespace {
// Seconds as decimal digits with an optional fraction; the network client takes whole
// milliseconds in an int, which bounds the value from above.
constexpr qint64 largestIdleTimeoutMs = std::numeric_limits<int>::max();

// Returns 0 for every unusable value. "1.5" gives 1500; "0.0004" rounds to 0; "2147484" gives
// 2147484000, which is above the int limit of 2147483647 and so becomes 0 too.
qint64 idleTimeoutMs(const QString &seconds) {
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,10}(?:\\.[0-9]{1,9})?$"));
    if (!decimal.match(seconds).hasMatch())
        return 0;
    const qint64 ms = qRound64(seconds.toDouble() * 1000.0);
    return ms <= largestIdleTimeoutMs ? ms : 0;
}
} // namespace

std::chrono::milliseconds Settings::networkIdleTimeout() const {
    return std::chrono::milliseconds(idleTimeoutMs(m_networkIdleTimeout));
}

QString Settings::networkIdleTimeoutError() const {
    if (idleTimeoutMs(m_networkIdleTimeout) > 0)
        return {};
    // The user's text is filled in last, so that a %1 inside it is not taken for a placeholder.
    return QStringLiteral("%1 is not a number of seconds from 0.001 to %2: \"%3\"")
        .arg(networkIdleTimeoutVariable)
        .arg(largestIdleTimeoutMs / 1000)
        .arg(m_networkIdleTimeout);
}
