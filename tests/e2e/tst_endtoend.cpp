// Whole runs through the real window, as a technician meets them: the real Main.qml,
// the real core, a real HTTPS firmware server on loopback and a real child process
// playing the flashing tool. Only the serial port source is a stand-in (no board here).
// The test clicks and types; it reads what the window shows and what lands on disk.
#include "ExpectedToolArguments.h"
#include "FileLines.h"
#include "ProgramStart.h"
#include "StandInWorld.h"
#include "WindowSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace {

constexpr int runTimeoutMs = WindowSession::runTimeoutMs;

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

#ifdef Q_OS_UNIX
/// The processes this one has started and not yet waited for, as the system lists them.
QList<qint64> childrenOfThisProcess() {
    QList<qint64> children;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &id : file.readAll().simplified().split(' '))
            if (!id.isEmpty())
                children.append(id.toLongLong());
    }
    return children;
}
#endif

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
        WindowSession s;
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
                                     s.supportFile(QFileInfo(s.world().toolPath()).fileName())}));
        const qsizetype toolStarted = console.indexOf("> Starting Install Firmware");
        const qsizetype verified = console.indexOf("Hash of data verified.");
        QVERIFY(toolStarted < verified && verified < console.indexOf("> Completed Install Firmware"));
        QVERIFY(console.indexOf("Saved in " + s.supportFile(QFileInfo(s.world().toolPath()).fileName())) <
                console.indexOf("> Completed Download Tools"));
        // Every line the tool wrote went to standard output too.
        QVERIFY(s.printedLines().contains("Hash of data verified."));
        QVERIFY(s.printedLines().contains("Resetting the chip"));

        for (const QString &path : StandInWorld::imagePaths())
            QCOMPARE(readBytes(s.supportFile(path.section('/', -1))), s.world().servedBytes(path));
        QCOMPARE(readBytes(s.world().toolPath()), s.world().servedBytes(s.world().toolServerPath()));

        QCOMPARE(readFileLines(recorded),
                 expectedInstallArguments(StandInWorld::portName(),
                                          [&](const QString &image) { return s.supportFile(image); }));
        // The program asked the serial library to close the chosen port for the tool (a
        // request: the program never opened the port).
        QCOMPARE(s.world().ports().closedPorts(), QStringList{StandInWorld::portName()});
    }

    void resetRunErasesBeforeInstalling() {
        WindowSession s;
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
        QCOMPARE(readFileLines(recorded), expectedEraseArguments(StandInWorld::portName()));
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
        QCOMPARE_GT(erased, console.indexOf("> Starting Erase Chip"));
        QCOMPARE_LT(erased, console.indexOf("> Completed Erase Chip"));
        QCOMPARE(readFileLines(recorded).value(10), QStringLiteral("write_flash"));

        // The Flash page kept its own, empty log.
        QVERIFY(s.selectPage("Flash"));
        QTRY_COMPARE(s.startLabel(), QStringLiteral("Start Flashing"));
        QCOMPARE(s.consoleLines(), QStringList{});
    }

    // A firmware server that serves the tool's 5.x generation, which words the end of
    // an erase differently, still gets both pages to the end.
    void bothPagesCompleteWithTheNewerToolGeneration() {
        WindowSession s;
        QVERIFY2(s.open(), qPrintable(s.error()));
        QVERIFY(s.world().setToolScript({"generation 5", "default"}));
        QVERIFY(s.choosePort());
        for (const QString page : {QStringLiteral("Reset"), QStringLiteral("Flash")}) {
            QVERIFY(s.selectPage(page));
            QTRY_COMPARE(s.selectedPage(), page);
            QVERIFY(s.runToEnd());
            QCOMPARE(s.status(), QStringLiteral("Complete"));
        }
        QVERIFY(s.consoleLines().contains("Hash of data verified."));
        QVERIFY(s.selectPage("Reset"));
        QTRY_VERIFY(s.consoleLines().contains("Flash memory erased successfully in 0.1 seconds."));
        QVERIFY(s.consoleLines().contains("> Completed Erase Chip"));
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
            << QStringList{"Hash of data verified.", "The flashing tool exited with code 1",
                           "> Failed Install Firmware, halting"};
        QTest::newRow("erase without its marker")
            << "Reset" << QString()
            << QStringList{"out Connecting...", "out A fatal error occurred", "exit 2"}
            << QStringList{"Download Files: done", "Download Tools: done", "Erase Chip: fail",
                           "Install Firmware: waiting"}
            << QStringList{"A fatal error occurred", "The flashing tool exited with code 2",
                           "> Failed Erase Chip, halting"};
        // The 5.x generation reports on standard error; a failed run shows it.
        QTest::newRow("tool of the 5.x generation, no board answers")
            << "Reset" << QString() << QStringList{"generation 5", "no-board", "default"}
            << QStringList{"Download Files: done", "Download Tools: done", "Erase Chip: fail",
                           "Install Firmware: waiting"}
            << QStringList{"Connecting....",
                           "A fatal error occurred: Failed to connect to ESP32: No serial data received.",
                           "The flashing tool exited with code 2",
                           "The board did not answer: check that it is powered and that the cable carries data, "
                           "then hold BOOT while the tool connects",
                           "> Failed Erase Chip, halting"};
    }

    void failedRuns() {
        QFETCH(QString, page);
        QFETCH(QString, missingPath);
        QFETCH(QStringList, toolScript);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, lastLines);

        WindowSession s;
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

#ifdef Q_OS_UNIX
    // Closing the window ends the program; a tool it leaves running would hold the
    // serial port. The tool is asked to end, killed if it has not within the grace
    // period, and waited for, so neither it nor its process entry is left.
    void closingTheWindowDuringARunLeavesNoToolBehind_data() {
        QTest::addColumn<bool>("toolEndsWhenAsked");
        QTest::newRow("tool ends when asked") << true;
        QTest::newRow("tool ignores the request and is killed") << false;
    }

    void closingTheWindowDuringARunLeavesNoToolBehind() {
        QFETCH(bool, toolEndsWhenAsked);
        QTemporaryDir scratch;
        const QString pidFile = scratch.filePath("tool.pid");
        const QString asked = scratch.filePath("asked to end");
        auto s = std::make_unique<WindowSession>();
        QVERIFY2(s->open(), qPrintable(s->error()));
        QVERIFY(s->world().setToolScript({
            "pid " + pidFile,
            toolEndsWhenAsked ? "on-terminate " + asked : QStringLiteral("ignore-terminate"),
            "out Waiting for the board",
            "await " + scratch.filePath("never"),
        }));
        QVERIFY(s->choosePort());
        QVERIFY(s->start());
        QTRY_VERIFY_WITH_TIMEOUT(s->consoleLines().contains("Waiting for the board"), runTimeoutMs);
        const qint64 tool = readFileLines(pidFile).value(0).toLongLong();
        QCOMPARE_GT(tool, 0);
        QVERIFY(childrenOfThisProcess().contains(tool));

        // What the end of the program does: the window closes, the event loop
        // returns, and what the program made goes, the window first, then the store.
        s->window()->close();
        QTest::qWait(0);
        s.reset();

        QVERIFY(!childrenOfThisProcess().contains(tool));
        QCOMPARE(::kill(pid_t(tool), 0), -1);
        QCOMPARE(errno, ESRCH);
        QCOMPARE(QFile::exists(asked), toolEndsWhenAsked);
    }
#endif

    void pageChangesWaitForTheRunToEnd() {
        WindowSession s;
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
