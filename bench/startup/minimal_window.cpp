// A minimal Qt Quick window with one Text, built with the same Qt and flags as the
// program, as the yardstick for its start-up time and memory. With the argument
// "--busy" it also shows a running Material busy indicator: the yardstick for the
// cost of drawing while a run waits. With "--controls" it is a Material
// ApplicationWindow with one Button instead: what the controls style costs at start.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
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
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
