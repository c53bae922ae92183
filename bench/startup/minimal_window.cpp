// A minimal Qt Quick window with one Text, built with the same Qt and flags as the
// program, as the yardstick for its start-up time and memory. With the argument
// "--busy" it also shows a running Material busy indicator, its frames held as the
// program holds them: the yardstick for the cost of drawing while a run waits. With "--controls" it is a Material
// ApplicationWindow with one Button instead: what the controls style costs at start.
#include "FramePacer.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QUrl>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    QString view = QStringLiteral("MinimalWindow.qml");
    if (app.arguments().contains(QStringLiteral("--busy")))
        view = QStringLiteral("MinimalBusyWindow.qml");
    if (app.arguments().contains(QStringLiteral("--controls"))) {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        view = QStringLiteral("MinimalControlsWindow.qml");
    }
    engine.load(QUrl(QStringLiteral("qrc:/MinimalWindow/") + view));
    if (engine.rootObjects().isEmpty())
        return 1;
    if (view == QStringLiteral("MinimalBusyWindow.qml"))
        new FramePacer(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()));
    return app.exec();
}
