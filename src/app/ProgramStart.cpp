#include "ProgramStart.h"

#include "Fonts.h"
#include "FramePacer.h"
#include "Store.h"
#include "WindowBackdrop.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QUrl>

void prepareApplication() {
    // The support directory (downloads) is named after these.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro Tools"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();
    // A backdrop material can only show through a window surface with an alpha channel.
    if (WindowBackdrop::isAvailable())
        QQuickWindow::setDefaultAlphaBuffer(true);
}

bool loadMainWindow(QQmlApplicationEngine &engine, Store &store) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    Store::attach(&engine, &store);
    engine.load(QUrl(QStringLiteral("qrc:/Tessaro/qml/shell/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst())) {
        auto *pacer = new FramePacer(window);
        // A run's start and end (its "Complete" or "Failed") are shown at once.
        QObject::connect(store.inProgProvider(), &RunFlag::inProgressChanged, pacer, &FramePacer::passNextFrame);
    }
    return true;
}
