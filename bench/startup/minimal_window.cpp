// A minimal Qt Quick window with one Text, built with the same Qt and flags as the
// program, as the yardstick for its start-up time and memory. With the argument
// "--busy" it also shows a running Material busy indicator: the yardstick for the
// cost of drawing while a run waits.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    const bool busy = app.arguments().contains(QStringLiteral("--busy"));
    engine.load(QUrl(busy ? QStringLiteral("qrc:/MinimalWindow/MinimalBusyWindow.qml")
                          : QStringLiteral("qrc:/MinimalWindow/MinimalWindow.qml")));
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
