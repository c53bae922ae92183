#include "app/Startup.h"

#include "app/Fonts.h"
#include "platform/WindowBackdrop.h"

#include <QCoreApplication>
#include <QQuickStyle>
#include <QQuickWindow>

void prepareApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro Tools"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();
    if (WindowBackdrop::isAvailable())
        QQuickWindow::setDefaultAlphaBuffer(true);
}

QUrl mainWindowUrl() {
    return QUrl(QStringLiteral("qrc:/Tessaro/qml/Main.qml"));
}
