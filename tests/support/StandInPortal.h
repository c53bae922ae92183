#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

class QDBusConnection;

/// Runs the stand-in desktop portal (a separate process, as the real one is) on a
/// bus, and drives it. See tests/support/stand-in-portal/main.cpp for its options.
class StandInPortal {
public:
    StandInPortal() = default;
    /// Stops the portal.
    ~StandInPortal();
    StandInPortal(const StandInPortal &) = delete;
    StandInPortal &operator=(const StandInPortal &) = delete;

    /// Starts the portal on the bus and waits until it owns its name.
    bool start(const QString &busAddress, const QStringList &arguments = {});
    /// Ends the portal and waits until the bus has released its name.
    void stop();

    /// Changes the colour-scheme setting (0 none, 1 dark, 2 light) and announces it.
    bool setColorScheme(uint scheme);
    /// Announces any setting without storing it; `value` is sent as a number when it is one.
    bool announce(const QString &settingNamespace, const QString &key, const QString &value);
    /// Returns once everything the portal has announced so far has been delivered to
    /// the receivers on `bus` (a round trip to the portal, then the queued deliveries).
    void flushTo(QDBusConnection &bus);

private:
    bool command(const QString &line);

    QProcess m_process;
    QString m_busAddress;
};
