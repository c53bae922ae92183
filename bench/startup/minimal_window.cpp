// A minimal Qt Quick window with one Text, built with the same Qt and flags as the
// program, as the yardstick for its start-up time and memory.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/MinimalWindow/MinimalWindow.qml")));
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
