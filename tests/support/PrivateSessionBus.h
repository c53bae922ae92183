#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

/// A dbus-daemon of a test's own. It starts no services on demand, so nothing but
/// what the test itself starts answers on it.
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    /// Starts the daemon; false (with a warning saying why) if that failed.
    bool start();
    /// Starts the daemon and makes it this process's session bus. Call before
    /// anything in the process has used the session bus.
    bool startAsSessionBus();
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};
