#include "StandInPortal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDebug>
#include <QProcessEnvironment>
#include <QThread>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

bool readLineFrom(QProcess &process, QByteArray &line) {
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(10000))
            return false;
    }
    line = process.readLine().trimmed();
    return true;
}
} // namespace

StandInPortal::~StandInPortal() {
    stop();
}

bool StandInPortal::start(const QString &busAddress, const QStringList &arguments) {
    m_busAddress = busAddress;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(TESSARO_STAND_IN_PORTAL), arguments);
    QByteArray line;
    if (!m_process.waitForStarted() || !readLineFrom(m_process, line) || line != "ready") {
        qWarning() << "stand-in portal did not start:" << m_process.errorString() << line;
        return false;
    }
    return true;
}

void StandInPortal::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished();
    // The bus notices the closed connection on its own time; a reader started next
    // must not still find the old portal's name.
    QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("stand-in-portal-stop"));
    const QDeadlineTimer deadline(10000);
    while (bus.interface() && bus.interface()->isServiceRegistered(portalService) && !deadline.hasExpired())
        QThread::msleep(5);
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-portal-stop"));
}

bool StandInPortal::setColorScheme(uint scheme) {
    return command(QStringLiteral("set %1").arg(scheme));
}

bool StandInPortal::announce(const QString &settingNamespace, const QString &key, const QString &value) {
    return command(QStringLiteral("emit %1 %2 %3").arg(settingNamespace, key, value));
}

void StandInPortal::flushTo(QDBusConnection &bus) {
    bus.call(QDBusMessage::createMethodCall(portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
                                            QStringLiteral("org.freedesktop.DBus.Peer"),
                                            QStringLiteral("Ping")));
    QCoreApplication::processEvents();
}

bool StandInPortal::command(const QString &line) {
    m_process.write(line.toUtf8() + '\n');
    QByteArray answer;
    return readLineFrom(m_process, answer) && answer == "ok";
}
