#include "app/Fonts.h"
#include "app/Services.h"
#include "app/Settings.h"
#include "app/StandardOutput.h"
#include "provisioning/PlatformDescription.h"
#include "provisioning/SupportDirectory.h"
#include "serial/LibSerialPortSource.h"
#include "state/Store.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TessaroPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro Tools"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();

    StandardOutput standardOutput;
    Services services;
    services.standardOutput = &standardOutput;
    LibSerialPortSource portSource;
    services.portSource = &portSource;
    const Settings settings = Settings::fromEnvironment();
    services.settings = &settings;
    const PlatformDescription platform = PlatformDescription::current();
    services.platform = &platform;
    const SupportDirectory supportDirectory = SupportDirectory::standard();
    services.supportDirectory = &supportDirectory;
    Store store(services);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    Store::attach(&engine, &store);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Tessaro/qml/Main.qml")));
    return app.exec();
}
