// Opens the program's real window, brings it into named states one after another by
// clicking through it, and saves a PNG of each state. Used by scripts/screenshots.sh.
//
//   tessaro-screenshots OUTPUT_DIR "STATE: COMMAND COMMAND ..." ...
//
// Each state starts where the previous one left the window; a state whose name starts
// with "~" is passed through but not saved. Commands:
//   page=NAME                 click the menu entry of page NAME
//   menu=expanded|collapsed   click the menu's toggle if the menu is not so already
//   route=LOCATION            let the router show LOCATION ("/", "/login", ...)
//   click=OBJECT_NAME         click the middle of the visible item of that object name
//   settle=MS                 wait MS milliseconds longer
// New kinds of command go into the table in main().
#include "app/ProgramStart.h"
#include "app/Services.h"
#include "app/Settings.h"
#include "app/StandardOutput.h"
#include "provisioning/PlatformDescription.h"
#include "provisioning/SupportDirectory.h"
#include "serial/LibSerialPortSource.h"
#include "state/Store.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

Q_IMPORT_QML_PLUGIN(TessaroPlugin)

namespace {
QTextStream err(stderr);

// Animations (a page fade is 150 ms) and deferred bindings finish within this.
constexpr int settleMs = 500;

QQuickItem *findVisibleItem(QQuickItem *item, const QString &objectName) {
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findVisibleItem(child, objectName))
            return found;
    }
    return nullptr;
}

class Driver {
public:
    explicit Driver(QQuickWindow *window)
        : m_window(window) {}

    bool click(const QString &objectName) {
        QQuickItem *item = findVisibleItem(m_window->contentItem(), objectName);
        if (!item || !item->isEnabled()) {
            err << "no visible, enabled item named " << objectName << Qt::endl;
            return false;
        }
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
        // Park the pointer where it hovers nothing of interest.
        QTest::mouseMove(m_window, QPoint(m_window->width() - 2, m_window->height() - 2));
        return true;
    }

    QVariant property(const QString &objectName, const char *name) {
        QQuickItem *item = findVisibleItem(m_window->contentItem(), objectName);
        return item ? item->property(name) : QVariant();
    }

    bool go(const QString &location) {
        auto *router = m_window->property("router").value<QObject *>();
        return router && QMetaObject::invokeMethod(router, "go", Q_ARG(QString, location));
    }

    bool save(const QString &path) {
        QTest::qWait(settleMs);
        // Slow software frames can stretch animations; wait for a page change to end.
        QTest::qWaitFor([this] { return !property("pageArea", "busy").toBool(); }, 10000);
        const QImage image = m_window->grabWindow();
        if (image.isNull() || !image.save(path)) {
            err << "could not save " << path << Qt::endl;
            return false;
        }
        QTextStream(stdout) << path << Qt::endl;
        return true;
    }

private:
    QQuickWindow *m_window;
};

using Command = std::function<bool(Driver &, const QString &argument)>;
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    prepareApplication();
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        err << "usage: tessaro-screenshots OUTPUT_DIR \"STATE: COMMAND ...\" ..." << Qt::endl;
        return 2;
    }
    const QDir output(args[1]);
    if (!QDir().mkpath(output.path())) {
        err << "cannot make " << output.path() << Qt::endl;
        return 2;
    }

    const QHash<QString, Command> commands{
        {"page", [](Driver &d, const QString &name) { return d.click("menuEntry_" + name); }},
        {"menu",
         [](Driver &d, const QString &look) {
             const bool expanded = look == "expanded";
             if (!expanded && look != "collapsed")
                 return false;
             if (d.property("navigationMenu", "expanded").toBool() == expanded)
                 return true;
             return d.click("menuToggle");
         }},
        {"route", [](Driver &d, const QString &location) { return d.go(location); }},
        {"click", [](Driver &d, const QString &name) { return d.click(name); }},
        {"settle",
         [](Driver &, const QString &ms) {
             QTest::qWait(ms.toInt());
             return true;
         }},
    };

    // The program's own start-up, with its real services (as in src/app/main.cpp).
    StandardOutput standardOutput;
    LibSerialPortSource portSource;
    const Settings settings = Settings::fromEnvironment();
    Services services;
    services.standardOutput = &standardOutput;
    services.portSource = &portSource;
    services.settings = &settings;
    const PlatformDescription platform = PlatformDescription::current();
    services.platform = &platform;
    const SupportDirectory supportDirectory = SupportDirectory::standard();
    services.supportDirectory = &supportDirectory;
    Store store(services);
    QQmlApplicationEngine engine;
    auto *window =
        loadMainWindow(engine, store) ? qobject_cast<QQuickWindow *>(engine.rootObjects()[0]) : nullptr;
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        err << "the window did not open" << Qt::endl;
        return 1;
    }

    Driver driver(window);
    for (const QString &state : args.mid(2)) {
        const qsizetype colon = state.indexOf(QLatin1Char(':'));
        const QString name = state.left(colon).trimmed();
        const QStringList steps = state.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (colon <= 0) {
            err << "a state needs a name: " << state << Qt::endl;
            return 2;
        }
        for (const QString &step : steps) {
            const QString kind = step.section(QLatin1Char('='), 0, 0);
            const QString argument = step.section(QLatin1Char('='), 1);
            const auto command = commands.constFind(kind);
            if (command == commands.constEnd() || !(*command)(driver, argument)) {
                err << "state " << name << ": command failed: " << step << Qt::endl;
                return 1;
            }
            QTest::qWait(50);
        }
        // "~name": a state passed through on the way to later ones, not saved.
        if (!name.startsWith(QLatin1Char('~')) &&
            !driver.save(output.filePath(name + QStringLiteral(".png"))))
            return 1;
    }
    return 0;
}
