#include "app/ProgramStart.h"
#include "app/Services.h"
#include "app/Settings.h"
#include "app/StandardOutput.h"
#include "provisioning/PlatformDescription.h"
#include "provisioning/SupportDirectory.h"
#include "serial/LibSerialPortSource.h"
#include "state/Store.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#ifdef Q_OS_WIN
#include "platform/ParentConsole.h"
#endif

Q_IMPORT_QML_PLUGIN(TessaroPlugin)

int main(int argc, char *argv[]) {
#ifdef Q_OS_WIN
    // The lines the program prints reach the console it was started from.
    attachStandardOutputToParentConsole();
#endif
    QGuiApplication app(argc, argv);
    prepareApplication();
    // Lets desktops match the window to the installed tessaro-tools.desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaro-tools"));

    StandardOutput standardOutput;
    LibSerialPortSource portSource;
    const Settings settings = Settings::fromEnvironment();
    Services services;
    services.standardOutput = &standardOutput;
    services.portSource = &portSource;
    services.settings = &settings;
    const PlatformDescription platform = PlatformDescription::current();
    services.platform = &platform;
    const SupportDirectory supportDirectory = SupportDirectory::standard();
    services.supportDirectory = &supportDirectory;
    Store store(services);

    QQmlApplicationEngine engine;
    if (!loadMainWindow(engine, store))
        return 1;
    return app.exec();
}
