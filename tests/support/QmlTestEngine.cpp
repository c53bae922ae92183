#include "QmlTestEngine.h"

#include "Fonts.h"
#include "ScreenReaderView.h"
#include "Store.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>

void prepareQmlTestEngine(QQmlEngine *engine, Store *store) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();
    engine->addImportPath(QStringLiteral("qrc:/"));
    Store::attach(engine, store);
    engine->rootContext()->setContextProperty(QStringLiteral("screenReader"), new ScreenReaderView(engine));
}
