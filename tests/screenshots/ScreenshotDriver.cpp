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
//   port=choose               open the port drop-down and click the stand-in adapter
//   tool=normal|hold|progress|release|fail|busy
//                             the stand-in tool runs through; waits before writing
//                             until released; waits so too, at 42 % of its writing;
//                             fails the erase (exit 2, no marker); finds the port busy
//   missing=PATH|none         the firmware server answers PATH with 404 (none: serves all)
//   system=adapter|nothing|others|no-driver|usbfs|denied
//                             what the serial library lists and the stand-in system shows:
//                             the stand-in adapter; nothing attached; two other vendors'
//                             adapters; an adapter without a driver; one a program holds
//                             through usbfs; the stand-in adapter, whose device file this
//                             user may not open (the card lists again at its next refresh)
//   type=OBJECT_NAME:TEXT     click the item, then type TEXT
//   until=Complete|Failed|running|progress|signedIn
//                             wait until the run shows that status; until the tool is
//                             running (and held); until the running step shows how far
//                             it is; until the account is signed in
// New kinds of command go into the table in main().
//
// The window runs against the stand-in world (tests/support/StandInWorld.h): one
// stand-in adapter, a loopback firmware server and account API, the stand-in tool.
#include "ProgramStart.h"
#include "Services.h"
#include "StandInWorld.h"
#include "SysfsTree.h"
#include "StandardOutput.h"
#include "Store.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <functional>

namespace {
QTextStream err(stderr);

// Animations (a page fade is 150 ms) and deferred bindings finish within this.
constexpr int settleMs = 500;
// A whole run against loopback, even on a loaded machine.
constexpr int runTimeoutMs = 120000;

QQuickItem *findVisibleItemWhere(QQuickItem *item, const std::function<bool(QQuickItem *)> &wanted) {
    if (!item->isVisible())
        return nullptr;
    if (wanted(item))
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findVisibleItemWhere(child, wanted))
            return found;
    }
    return nullptr;
}

QQuickItem *findVisibleItem(QQuickItem *item, const QString &objectName) {
    return findVisibleItemWhere(item,
                                [&](QQuickItem *candidate) { return candidate->objectName() == objectName; });
}

class Driver {
public:
    Driver(QQuickWindow *window, Store *store, StandInWorld *world)
        : m_window(window)
        , m_store(store)
        , m_world(world) {}

    bool clickItem(QQuickItem *item) {
        if (!item)
            return false;
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
        return true;
    }

    // By keyboard: Qt 6.4's ComboBox does not open on a synthesized click.
    bool choosePort() {
        QQuickItem *combo = findVisibleItem(m_window->contentItem(), QStringLiteral("portCombo"));
        if (!combo)
            return false;
        for (int presses = 0; presses < 40 && m_window->activeFocusItem() != combo; ++presses)
            QTest::keyClick(m_window, Qt::Key_Tab);
        QTest::keyClick(m_window, Qt::Key_Return);
        auto *popup = combo->property("popup").value<QObject *>();
        if (!popup || !QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }))
            return false;
        QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Return);
        return QTest::qWaitFor([this] { return m_store->serialProvider()->hasPort(); });
    }

    bool tool(const QString &behaviour) {
        if (behaviour == "normal")
            return m_world->setToolScript({});
        if (behaviour == "hold") {
            QFile::remove(releaseFile());
            return m_world->setToolScript(
                {"out Stand-in flasher", "out Connecting....", "await " + releaseFile(), "default"});
        }
        if (behaviour == "progress") {
            QFile::remove(releaseFile());
            return m_world->setToolScript({"out Stand-in flasher", "out Connecting....",
                                           "out Flash will be erased from 0x00010000 to 0x0001ffff...",
                                           "out Writing at 0x00010000... (42 %)", "await " + releaseFile(),
                                           "default"});
        }
        if (behaviour == "release") {
            QFile release(releaseFile());
            return release.open(QIODevice::WriteOnly);
        }
        if (behaviour == "busy")
            return m_world->setToolScript({"fails-with busy", "default"});
        if (behaviour == "fail")
            return m_world->setToolScript({"out Stand-in flasher", "out Connecting....",
                                           "out A fatal error occurred: the board did not answer", "exit 2"});
        return false;
    }

    bool system(const QString &kind) {
        SysfsTree tree(m_world->systemRoot());
        if (!tree.clear())
            return false;
        const FakePort adapter = FakePort::adapter(StandInWorld::portName(), StandInWorld::portDescription());
        UsbStandIn stranded;
        stranded.driver.clear();
        stranded.tty.clear();
        if (kind == "adapter" || kind == "denied") {
            m_world->ports().setPorts({adapter});
            // root:dialout, rw-rw----, as udev leaves a serial adapter's device file.
            return kind == "adapter" || tree.addDeviceFile(StandInWorld::portName().mid(5), 0, 20, 0660);
        }
        m_world->ports().setPorts({});
        if (kind == "nothing")
            return true;
        if (kind == "others") {
            m_world->ports().setPorts(
                {FakePort{"/dev/ttyUSB1", 0x0403, QStringLiteral("FT232R USB UART"), std::nullopt},
                 FakePort{"/dev/ttyACM0", 0x2341, QStringLiteral("Arduino Uno"), std::nullopt}});
            return true;
        }
        if (kind == "usbfs")
            stranded.driver = QStringLiteral("usbfs");
        return (kind == "no-driver" || kind == "usbfs") && tree.addUsbDevice(stranded);
    }

    bool missing(const QString &path) {
        for (const QString &known : StandInWorld::imagePaths() + QStringList{m_world->toolServerPath()})
            m_world->setMissing(known, known == path);
        return path == "none" || StandInWorld::imagePaths().contains(path) ||
               path == m_world->toolServerPath();
    }

    bool type(const QString &argument) {
        const QString name = argument.section(QLatin1Char(':'), 0, 0);
        if (!click(name))
            return false;
        for (const QChar c : argument.section(QLatin1Char(':'), 1))
            QTest::keyClick(m_window, c.toLatin1());
        return true;
    }

    bool until(const QString &what) {
        if (what == "running")
            return QTest::qWaitFor(
                [this] {
                    const CommandLog *log = m_store->operationPages()->page(QStringLiteral("flash"))->commandProvider();
                    const CommandLog *reset = m_store->operationPages()->page(QStringLiteral("reset"))->commandProvider();
                    return m_store->inProgProvider()->inProgress() && (log->lines().contains("Connecting....") ||
                                                         reset->lines().contains("Connecting...."));
                },
                runTimeoutMs);
        if (what == "progress")
            return QTest::qWaitFor(
                [this] {
                    for (const StepList *steps : {m_store->operationPages()->page(QStringLiteral("flash"))->actions(), m_store->operationPages()->page(QStringLiteral("reset"))->actions()})
                        for (const ActionItem *step : steps->items())
                            if (step->displayState() == ProgressCardState::inProgress && step->progress())
                                return true;
                    return false;
                },
                runTimeoutMs);
        if (what == "signedIn")
            return QTest::qWaitFor([this] { return m_store->accountProvider()->signedIn(); }, runTimeoutMs);
        if (what != "Complete" && what != "Failed")
            return false;
        return QTest::qWaitFor(
            [&] { return !m_store->inProgProvider()->inProgress() && property("statusRow", "title").toString() == what; },
            runTimeoutMs);
    }

    bool click(const QString &objectName) {
        QQuickItem *item = findVisibleItem(m_window->contentItem(), objectName);
        if (!item || !item->isEnabled()) {
            err << "no visible, enabled item named " << objectName << Qt::endl;
            return false;
        }
        clickItem(item);
        parkPointer();
        return true;
    }

    // Park the pointer where it hovers nothing of interest.
    void parkPointer() { QTest::mouseMove(m_window, QPoint(m_window->width() - 2, m_window->height() - 2)); }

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
        if (!QTest::qWaitFor([this] { return !property("pageArea", "busy").toBool(); }, 10000))
            err << "the page was still changing when " << path << " was taken" << Qt::endl;
        const QImage image = m_window->grabWindow();
        if (image.isNull() || !image.save(path)) {
            err << "could not save " << path << Qt::endl;
            return false;
        }
        QTextStream(stdout) << path << Qt::endl;
        return true;
    }

private:
    QString releaseFile() const { return m_scratch.filePath(QStringLiteral("release")); }

    QQuickWindow *m_window;
    Store *m_store;
    StandInWorld *m_world;
    QTemporaryDir m_scratch;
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
        {"port", [](Driver &d, const QString &how) { return how == "choose" && d.choosePort(); }},
        {"tool", [](Driver &d, const QString &behaviour) { return d.tool(behaviour); }},
        {"missing", [](Driver &d, const QString &path) { return d.missing(path); }},
        {"system", [](Driver &d, const QString &kind) { return d.system(kind); }},
        {"type", [](Driver &d, const QString &argument) { return d.type(argument); }},
        {"until", [](Driver &d, const QString &what) { return d.until(what); }},
    };

    // The program's own start-up, against the stand-in world: the pictures are the
    // same on every machine, and a run can be shown without a board.
    StandardOutput standardOutput;
    StandInWorld world;
    QString worldError;
    if (!world.start(&worldError)) {
        err << "the stand-in world did not start: " << worldError << Qt::endl;
        return 1;
    }
    Store store(world.services(standardOutput));
    QQmlApplicationEngine engine;
    auto *window =
        loadMainWindow(engine, store) ? qobject_cast<QQuickWindow *>(engine.rootObjects()[0]) : nullptr;
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        err << "the window did not open" << Qt::endl;
        return 1;
    }

    Driver driver(window, &store, &world);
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
