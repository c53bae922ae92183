#include "app/Services.h"
#include "app/StandardOutput.h"
#include "app/Startup.h"
#include "serial/LibSerialPortSource.h"
#include "state/Store.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TessaroPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    prepareApplication();

    StandardOutput standardOutput;
    Services services;
    services.standardOutput = &standardOutput;
    LibSerialPortSource portSource;
    services.portSource = &portSource;
    Store store(services);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    Store::attach(&engine, &store);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(mainWindowUrl());
    return app.exec();
}
