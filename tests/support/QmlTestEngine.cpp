#include "QmlTestEngine.h"

#include "Fonts.h"
#include "Store.h"

#include <QQmlEngine>
#include <QQuickStyle>

void prepareQmlTestEngine(QQmlEngine *engine, Store *store) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();
    engine->addImportPath(QStringLiteral("qrc:/"));
    Store::attach(engine, store);
}
