#include "QmlTestEngine.h"

#include "app/Fonts.h"
#include "state/Store.h"

#include <QQmlEngine>
#include <QQuickStyle>

void prepareQmlTestEngine(QQmlEngine *engine, Store *store) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();
    engine->addImportPath(QStringLiteral("qrc:/"));
    Store::attach(engine, store);
}
