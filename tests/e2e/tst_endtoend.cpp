// Whole runs through the real window, as a technician meets them: the real Main.qml,
// the real core, a real HTTPS firmware server on loopback and a real child process
// playing the flashing tool. Only the serial port source is a stand-in (no board here).
// The test clicks and types; it reads what the window shows and what lands on disk.
#include "ExpectedToolArguments.h"
#include "ProgramStart.h"
#include "StandInWorld.h"
#include "Store.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(TessaroPlugin)

namespace {

// Generous: a loaded machine must not fail a run that would have passed.
constexpr int runTimeoutMs = 120000;

QStringList readLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing: %1>").arg(path)};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void collect(QQuickItem *item, const std::function<bool(QQuickItem *)> &wanted, QList<QQuickItem *> &found) {
    if (!item->isVisible())
        return;
    if (wanted(item))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, wanted, found);
}

/// The program's window on a stand-in world, and the hands and eyes of a user.
class Session {
public:
    Session() {
        m_output.open(QIODevice::ReadWrite);
        m_started = m_world.start(&m_error);
        if (!m_started)
            return;
        Services services = m_world.services();
        services.standardOutput = &m_output;
        m_store = std::make_unique<Store>(services);
        if (loadMainWindow(m_engine, *m_store))
            m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
        if (m_window) {
            // Keys go to the active window only.
            m_window->requestActivate();
            if (!QTest::qWaitForWindowActive(m_window))
                m_window = nullptr;
        }
    }

    ~Session() {
        // A tool held on the release file must never outlive a failed check.
        release();
    }

    /// The file a held tool waits for ("await <file>" in its script).
    QString releaseFile() const { return m_scratch.filePath(QStringLiteral("release")); }
    bool release() {
        QFile file(releaseFile());
        return file.open(QIODevice::WriteOnly);
    }

    bool open() const { return m_started && m_window; }
    QString error() const { return m_started ? QStringLiteral("the window did not open") : m_error; }
    StandInWorld &world() { return m_world; }
    QTemporaryDir &scratch() { return m_scratch; }

    QList<QQuickItem *> findAll(const std::function<bool(QQuickItem *)> &wanted) const {
        QList<QQuickItem *> found;
        collect(m_window->contentItem(), wanted, found);
        return found;
    }
    /// The first visible item of that object name, in the order the window lays them out.
    QQuickItem *find(const QString &objectName) const {
        const QList<QQuickItem *> found =
            findAll([&](QQuickItem *item) { return item->objectName() == objectName; });
        return found.isEmpty() ? nullptr : found.constFirst();
    }

    /// A mouse click in the middle of the item, where a user would click.
    bool click(QQuickItem *item) {
        if (!item)
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
        return true;
    }
    bool click(const QString &objectName) { return click(find(objectName)); }

    /// Tabs to the port drop-down, opens it and picks the stand-in adapter, as a
    /// keyboard user does. (Qt 6.4's ComboBox does not open on a synthesized mouse
    /// click in the offscreen platform; the keyboard path is the one that can be driven.)
    bool choosePort() {
        QQuickItem *combo = find(QStringLiteral("portCombo"));
        if (!combo)
            return false;
        for (int presses = 0; presses < 40 && m_window->activeFocusItem() != combo; ++presses)
            QTest::keyClick(m_window, Qt::Key_Tab);
        if (m_window->activeFocusItem() != combo)
            return false;
        QTest::keyClick(m_window, Qt::Key_Return);
        auto *popup = combo->property("popup").value<QObject *>();
        if (!popup || !QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }))
            return false;
        const QList<QQuickItem *> entries = findAll([](QQuickItem *item) {
            return item->inherits("QQuickAbstractButton") &&
                   item->property("text").toString() == StandInWorld::portDescription();
        });
        if (entries.size() != 1)
            return false;
        QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Return);
        return QTest::qWaitFor([this] { return find(QStringLiteral("readyText")) != nullptr; });
    }

    /// Clicks the page's menu entry. When the page changes, waits until the page
    /// before it and its action card are gone, so that every later look finds the
    /// items of the page the user now sees.
    bool selectPage(const QString &name) {
        const QString before = selectedPage();
        if (!click(QStringLiteral("menuEntry_") + name))
            return false;
        if (selectedPage() == before)
            return true;
        return QTest::qWaitFor([this] {
            auto count = [this](const char *objectName) {
                return findAll([&](QQuickItem *item) { return item->objectName() == objectName; }).size();
            };
            return count("flashPage") + count("comingSoonPage") == 1 &&
                   count("actionCard") == count("flashPage");
        });
    }
    QString selectedPage() const {
        return find(QStringLiteral("navigationMenu"))->property("selectedPage").toString();
    }
    QString heading() const { return find(QStringLiteral("heading"))->property("text").toString(); }

    QQuickItem *startButton() const { return find(QStringLiteral("startButton")); }
    QString startLabel() const { return find(QStringLiteral("actionCard"))->property("label").toString(); }

    /// Each step row as "name: state", the state read from the badge the row shows.
    QStringList rows() const {
        QStringList rows;
        for (QQuickItem *row : findAll([](QQuickItem *item) { return item->objectName() == "stepRow"; })) {
            QString shown = QStringLiteral("?");
            QList<QQuickItem *> badges;
            collect(
                row, [](QQuickItem *item) { return item->objectName().endsWith("Badge"); }, badges);
            if (badges.size() == 1) {
                shown = badges.constFirst()->objectName();
                shown.chop(5);
            }
            rows.append(row->property("title").toString() + QStringLiteral(": ") + shown);
        }
        return rows;
    }
    QString status() const { return find(QStringLiteral("statusRow"))->property("title").toString(); }

    /// The lines the console holds, first to last.
    QStringList consoleLines() const {
        QQuickItem *console = find(QStringLiteral("console"));
        auto *model = console ? console->property("commandProvider").value<QAbstractItemModel *>() : nullptr;
        QStringList lines;
        if (!model)
            return lines;
        const int role = model->roleNames().key("line", Qt::DisplayRole);
        for (int row = 0; row < model->rowCount(); ++row)
            lines.append(model->index(row, 0).data(role).toString());
        return lines;
    }

    bool menuEntriesEnabled() const {
        const QList<QQuickItem *> entries =
            findAll([](QQuickItem *item) { return item->objectName().startsWith("menuEntry_"); });
        return !entries.isEmpty() && std::all_of(entries.begin(), entries.end(),
                                                 [](QQuickItem *entry) { return entry->isEnabled(); });
    }

    /// Starts the page's run with the start button and waits until the status row
    /// shows how it ended.
    bool runToEnd() { return start() && waitForEnd(); }
    /// Clicks the start button once it is laid out and enabled; true once the run is on.
    bool start() {
        if (!QTest::qWaitFor([this] {
                QQuickItem *button = startButton();
                return button && button->isEnabled() && button->width() > 0;
            }))
            return false;
        QTest::qWait(0);
        return click(startButton()) && QTest::qWaitFor([this] { return m_store->inProgProvider(); });
    }
    bool waitForEnd() {
        return QTest::qWaitFor([this] { return !m_store->inProgProvider(); }, runTimeoutMs) &&
               QTest::qWaitFor([this] { return status() == "Complete" || status() == "Failed"; });
    }

    QStringList printedLines() const {
        QString text = QString::fromLocal8Bit(m_output.data());
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
    }

    /// The path the program shows and hands to the tool for a file in the support directory.
    QString supportFile(const QString &name) const {
        return QDir::toNativeSeparators(QDir(m_world.supportDirectory()).filePath(name));
    }

    /// The frame's own selection rule, as an entry that was clicked just before the
    /// lock would reach it.
    void selectThroughFrame(const QString &name) {
        auto *controller = find(QStringLiteral("menuWrapper"))->property("controller").value<QObject *>();
        QMetaObject::invokeMethod(controller, "select", Q_ARG(QString, name));
    }

private:
    StandInWorld m_world;
    QTemporaryDir m_scratch;
    QBuffer m_output;
    bool m_started = false;
    QString m_error;
    std::unique_ptr<Store> m_store;
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};

QStringList stepLines(const QStringList &console) {
    QStringList steps;
    for (const QString &line : console)
        if (line.startsWith(QLatin1String("> ")))
            steps.append(line);
    return steps;
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }

    void flashRunFetchesEverythingAndWritesTheFirmware() {
        Session s;
        QVERIFY2(s.open(), qPrintable(s.error()));
        const QString recorded = s.scratch().filePath("install-arguments");
        QVERIFY(s.world().setToolScript({"record " + recorded, "default"}));

        QCOMPARE(s.selectedPage(), QStringLiteral("Flash"));
        QCOMPARE(s.startLabel(), QStringLiteral("Start Flashing"));
        QVERIFY(!s.startButton()->isEnabled());
        QVERIFY(s.choosePort());
        QCOMPARE(s.heading(), QStringLiteral("Connected to Device"));
        QVERIFY(s.startButton()->isEnabled());

        QVERIFY(s.runToEnd());
        QCOMPARE(s.status(), QStringLiteral("Complete"));
        QCOMPARE(s.rows(),
                 (QStringList{"Download Files: done", "Download Tools: done", "Install Firmware: done"}));
        QVERIFY(s.menuEntriesEnabled());
        QVERIFY(s.startButton()->isEnabled());

        const QStringList console = s.consoleLines();
        QCOMPARE(stepLines(console), (QStringList{
                                         "> Starting Download Files",
                                         "> Completed Download Files",
                                         "> Starting Download Tools",
                                         "> Completed Download Tools",
                                         "> Starting Install Firmware",
                                         "> Completed Install Firmware",
                                     }));
        // Each file is saved inside its own step, in the order it is fetched.
        QStringList saved;
        for (const QString &line : console)
            if (line.startsWith(QLatin1String("Saved in ")))
                saved.append(line.mid(9));
        QCOMPARE(saved, (QStringList{s.supportFile("firmware.bin"), s.supportFile("boot_app0.bin"),
                                     s.supportFile("bootloader_dio_40m.bin"), s.supportFile("partitions.bin"),
                                     s.supportFile("flasher")}));
        const qsizetype toolStarted = console.indexOf("> Starting Install Firmware");
        const qsizetype verified = console.indexOf("Hash of data verified.");
        QVERIFY(toolStarted < verified && verified < console.indexOf("> Completed Install Firmware"));
        QVERIFY(console.indexOf("Saved in " + s.supportFile("flasher")) <
                console.indexOf("> Completed Download Tools"));
        // Every line the tool wrote went to standard output too.
        QVERIFY(s.printedLines().contains("Hash of data verified."));
        QVERIFY(s.printedLines().contains("Resetting the chip"));

        for (const QString &path : StandInWorld::imagePaths())
            QCOMPARE(readBytes(s.supportFile(path.section('/', -1))), s.world().servedBytes(path));
        QCOMPARE(readBytes(s.world().toolPath()), s.world().servedBytes(s.world().toolServerPath()));

        QCOMPARE(readLines(recorded),
                 expectedInstallArguments(StandInWorld::portName(),
                                          [&](const QString &image) { return s.supportFile(image); }));
        // The program asked the serial library to close the chosen port for the tool (a
        // request: the program never opened the port).
        QCOMPARE(s.world().ports().closedPorts(), QStringList{StandInWorld::portName()});
    }

    void resetRunErasesBeforeInstalling() {
        Session s;
        QVERIFY2(s.open(), qPrintable(s.error()));
        // Each run of the tool records its arguments over the last one's; the erase
        // then waits until the test has read them.
        const QString recorded = s.scratch().filePath("arguments");
        QVERIFY(s.world().setToolScript({"record " + recorded, "default", "await " + s.releaseFile()}));

        QVERIFY(s.choosePort());
        QVERIFY(s.selectPage("Reset"));
        QTRY_COMPARE(s.startLabel(), QStringLiteral("Start Resetting"));
        QCOMPARE(s.rows(), (QStringList{"Download Files: waiting", "Download Tools: waiting",
                                        "Erase Chip: waiting", "Install Firmware: waiting"}));
        // The port chosen on "Flash" is still the one in use.
        QCOMPARE(s.heading(), QStringLiteral("Connected to Device"));

        QVERIFY(s.start());
        QTRY_VERIFY_WITH_TIMEOUT(s.consoleLines().contains("Chip erase completed successfully in 0.1s"),
                                 runTimeoutMs);
        QCOMPARE(readLines(recorded), QStringList{"erase_flash"});
        QCOMPARE(s.rows().value(2), QStringLiteral("Erase Chip: busy"));
        QVERIFY(s.release());

        QVERIFY(s.waitForEnd());
        QCOMPARE(s.status(), QStringLiteral("Complete"));
        QCOMPARE(s.rows(), (QStringList{"Download Files: done", "Download Tools: done", "Erase Chip: done",
                                        "Install Firmware: done"}));
        const QStringList console = s.consoleLines();
        QCOMPARE(stepLines(console), (QStringList{
                                         "> Starting Download Files",
                                         "> Completed Download Files",
                                         "> Starting Download Tools",
                                         "> Completed Download Tools",
                                         "> Starting Erase Chip",
                                         "> Completed Erase Chip",
                                         "> Starting Install Firmware",
                                         "> Completed Install Firmware",
                                     }));
        const qsizetype erased = console.indexOf("Chip erase completed successfully in 0.1s");
        QVERIFY(erased > console.indexOf("> Starting Erase Chip"));
        QVERIFY(erased < console.indexOf("> Completed Erase Chip"));
        QCOMPARE(readLines(recorded).value(10), QStringLiteral("write_flash"));

        // The Flash page kept its own, empty log.
        QVERIFY(s.selectPage("Flash"));
        QTRY_COMPARE(s.startLabel(), QStringLiteral("Start Flashing"));
        QCOMPARE(s.consoleLines(), QStringList{});
    }

    void failedRuns_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("missingPath");
        QTest::addColumn<QStringList>("toolScript");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("lastLines");

        QTest::newRow("boot partition missing on the server")
            << "Flash"
            << "/bootloaders/boot_app0.bin" << QStringList{}
            << QStringList{"Download Files: fail", "Download Tools: waiting", "Install Firmware: waiting"}
            << QStringList{"Error downloading file. Code 404\n\nDetails: Not Found",
                           "> Failed Download Files, halting"};
        QTest::newRow("tool missing on the server")
            << "Reset"
            << "<tool>" << QStringList{}
            << QStringList{"Download Files: done", "Download Tools: fail", "Erase Chip: waiting",
                           "Install Firmware: waiting"}
            << QStringList{"Error downloading file. Code 404\n\nDetails: Not Found",
                           "> Failed Download Tools, halting"};
        QTest::newRow("tool verifies, then exits 1")
            << "Flash" << QString() << QStringList{"out Hash of data verified.", "exit 1"}
            << QStringList{"Download Files: done", "Download Tools: done", "Install Firmware: fail"}
            << QStringList{"Hash of data verified.", "> Failed Install Firmware, halting"};
        QTest::newRow("erase without its marker")
            << "Reset" << QString()
            << QStringList{"out Connecting...", "out A fatal error occurred", "exit 2"}
            << QStringList{"Download Files: done", "Download Tools: done", "Erase Chip: fail",
                           "Install Firmware: waiting"}
            << QStringList{"A fatal error occurred", "> Failed Erase Chip, halting"};
    }

    void failedRuns() {
        QFETCH(QString, page);
        QFETCH(QString, missingPath);
        QFETCH(QStringList, toolScript);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, lastLines);

        Session s;
        QVERIFY2(s.open(), qPrintable(s.error()));
        if (missingPath == "<tool>")
            missingPath = s.world().toolServerPath();
        if (!missingPath.isEmpty())
            s.world().setMissing(missingPath);
        QVERIFY(s.world().setToolScript(toolScript));

        QVERIFY(s.choosePort());
        if (page != s.selectedPage()) {
            QVERIFY(s.selectPage(page));
            QTRY_COMPARE(s.rows().size(), rows.size());
        }
        QVERIFY(s.runToEnd());

        QCOMPARE(s.status(), QStringLiteral("Failed"));
        QCOMPARE(s.rows(), rows);
        QCOMPARE(s.consoleLines().mid(s.consoleLines().size() - lastLines.size()), lastLines);
        QVERIFY(s.menuEntriesEnabled());
        QVERIFY(s.startButton()->isEnabled());
        // Nothing was left half-written under the name of a missing file.
        if (!missingPath.isEmpty())
            QVERIFY(!QFile::exists(s.supportFile(missingPath.section('/', -1))));

        // The user may switch pages and come back, or start again at once.
        const QString other = page == "Flash" ? QStringLiteral("Reset") : QStringLiteral("Flash");
        QVERIFY(s.selectPage(other));
        QTRY_COMPARE(s.selectedPage(), other);
        QVERIFY(s.selectPage(page));
        QTRY_COMPARE(s.selectedPage(), page);
        s.world().setMissing(missingPath, false);
        QVERIFY(s.world().setToolScript({}));
        QTRY_VERIFY(s.startButton() && s.startButton()->isEnabled());
        QVERIFY(s.runToEnd());
        QCOMPARE(s.status(), QStringLiteral("Complete"));
    }

    void pageChangesWaitForTheRunToEnd() {
        Session s;
        QVERIFY2(s.open(), qPrintable(s.error()));
        // The tool holds the run in "Install Firmware" until the test lets it go.
        QVERIFY(
            s.world().setToolScript({"out Waiting for the board", "await " + s.releaseFile(), "default"}));
        QVERIFY(s.choosePort());
        QVERIFY(s.start());
        QTRY_VERIFY_WITH_TIMEOUT(s.consoleLines().contains("Waiting for the board"), runTimeoutMs);
        QCOMPARE(s.rows().value(2), QStringLiteral("Install Firmware: busy"));

        QVERIFY(!s.menuEntriesEnabled());
        QVERIFY(!s.startButton()->isEnabled());
        QVERIFY(s.selectPage("Reset"));
        QVERIFY(s.selectPage("Register"));
        QCOMPARE(s.selectedPage(), QStringLiteral("Flash"));
        QVERIFY(s.find("flashPage"));
        QVERIFY(!s.find("comingSoonPage"));
        // A selection that still reaches the frame is refused and said so.
        s.selectThroughFrame("Reset");
        QCOMPARE(s.selectedPage(), QStringLiteral("Flash"));
        QCOMPARE(s.printedLines().count("In P"), 1);
        QCOMPARE(s.startLabel(), QStringLiteral("Start Flashing"));

        QVERIFY(s.release());
        QVERIFY(s.waitForEnd());
        QCOMPARE(s.status(), QStringLiteral("Complete"));
        QVERIFY(s.menuEntriesEnabled());
        QVERIFY(s.selectPage("Reset"));
        QTRY_COMPARE(s.selectedPage(), QStringLiteral("Reset"));
        QTRY_COMPARE(s.startLabel(), QStringLiteral("Start Resetting"));
        QCOMPARE(s.printedLines().count("In P"), 1);
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
