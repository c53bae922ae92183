#include "app/ProgramStart.h"

#include "app/Fonts.h"
#include "state/Store.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

void prepareApplication() {
    // The support directory (downloads) is named after these.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro Tools"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();
}

bool loadMainWindow(QQmlApplicationEngine &engine, Store &store) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    Store::attach(&engine, &store);
    engine.load(QUrl(QStringLiteral("qrc:/Tessaro/qml/Main.qml")));
    return !engine.rootObjects().isEmpty();
}
