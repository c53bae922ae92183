// The real window against the stand-in world: a firmware server and an account API on
// loopback, the stand-in flashing tool as the tool to download, and one stand-in
// serial port. Nothing here touches a device or a real server, and every file goes
// into a temporary directory that is removed on exit.
#include "ProgramStart.h"
#include "StandInWorld.h"
#include "StandardOutput.h"
#include "Store.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>

namespace {

// The stand-in adapter, pulled out while a file of the caller's choice exists
// (TESSARO_DEMO_UNPLUGGED_FILE): a screen reader's test sees the port list change only
// when the ports are listed again, as a technician does who unplugs the board.
class UnpluggablePorts : public PortSource {
public:
    UnpluggablePorts(PortSource &ports, QString unpluggedFile)
        : m_ports(ports)
        , m_unpluggedFile(std::move(unpluggedFile)) {}

    Result<QList<ListedPort>, SerialError> listPorts() override {
        if (unplugged())
            return QList<ListedPort>{};
        return m_ports.listPorts();
    }
    Result<std::optional<int>, SerialError> vendorId(const QString &portName) override {
        if (unplugged())
            return std::optional<int>();
        return m_ports.vendorId(portName);
    }
    Result<bool, SerialError> closePortByName(const QString &portName) override {
        return m_ports.closePortByName(portName);
    }

private:
    bool unplugged() const { return !m_unpluggedFile.isEmpty() && QFile::exists(m_unpluggedFile); }

    PortSource &m_ports;
    QString m_unpluggedFile;
};

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    prepareApplication();

    // The stand-in tool runs in a blink; slowed down, the progress can be watched.
    // The child process inherits this from us.
    if (!qEnvironmentVariableIsSet("TESSARO_FAKE_FLASHER_DELAY_MS"))
        qputenv("TESSARO_FAKE_FLASHER_DELAY_MS", "250");

    StandardOutput standardOutput;
    StandInWorld world;
    QString error;
    if (!world.start(&error)) {
        writeLine(&standardOutput, QStringLiteral("The demo could not start: %1").arg(error));
        return 1;
    }
    const QStringList introduction{
        QStringLiteral("Demo: the real window against stand-ins on this machine."),
        QStringLiteral("  Firmware server: https://%1 (the four images and the stand-in flashing tool)")
            .arg(world.settings().firmwareHost()),
        QStringLiteral("  Account API:     https://%1").arg(world.settings().accountHost()),
        QStringLiteral("  Serial port:     %1 (%2)")
            .arg(StandInWorld::portDescription(), StandInWorld::portName()),
        QStringLiteral("  Downloads go to: %1 (removed on exit)").arg(world.supportDirectory()),
        QStringLiteral("  Sign in with username \"%1\" and password \"%2\".")
            .arg(StandInWorld::demoUsername(), StandInWorld::demoPassword()),
    };
    for (const QString &line : introduction)
        writeLine(&standardOutput, line);

    UnpluggablePorts ports(world.ports(), qEnvironmentVariable("TESSARO_DEMO_UNPLUGGED_FILE"));
    Store store(world.services(standardOutput).with(ports));
    QQmlApplicationEngine engine;
    if (!loadMainWindow(engine, store))
        return 1;
    return app.exec();
}
