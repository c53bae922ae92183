#include "EnumText.h"
#include "EventWait.h"
#include "ExpectedToolArguments.h"
#include "FakePortSource.h"
#include "LinePattern.h"
#include "PlatformDescription.h"
#include "ProcessRunner.h"
#include "StepList.h"
#include "StepRun.h"
#include "StepRuns.h"
#include "SupportDirectory.h"
#include "TestStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The fake adapter, the selected port and the expected arguments all use this one name; the
// closed-port checks compare against it too.
const QString port = QStringLiteral("/dev/ttyUSB0");

// A file that cannot be opened gives the single line "<missing>", so a failed comparison shows the
// cause. One final newline is dropped, as splitting would otherwise add an empty element: "a\nb\n"
// gives a and b.
QStringList readLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

/// Starts measuring this process's peak memory afresh; false where that cannot be done.
bool resetPeakMemory() {
#ifdef Q_OS_LINUX
    // Writing 5 here makes the kernel set the peak back to the present usage. Without it, a higher
    // peak from an earlier test would hide a later rise.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
#else
    return false;
#endif
}

/// The most memory this process has held since the last reset, in bytes; 0 where unknown.
qint64 peakMemory() {
    // The kernel gives the peak in kB: from "VmHWM:   5120 kB" the label is cut, the first word
    // 5120 is taken, and the result is 5120 * 1024 = 5242880 bytes.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

/// A folder name with what a command line must quote: spaces, quotes and a dash. Windows
/// allows no double quote in a name, and no command interpreter sits between the
/// program and the tool there; an ampersand stands in for what one would act on.
QString supportFolderName() {
#ifdef Q_OS_WIN
    return QStringLiteral("support dir 'q' & -x");
#else
    return QStringLiteral("support dir 'q' \"dq\" -x");
#endif
}

/// A support directory whose path has spaces, quotes and a dash in it, holding the
/// stand-in flashing tool as `flasher`; the selected port belongs to the board's adapter.
class Harness {
public:
    Harness()
        : m_ports({FakePort::adapter(port)}) {
        // This only forms the path. The directory is created by installTool, or by a test that
        // calls mkpath itself.
        m_directory = m_temp.filePath(supportFolderName());
        // The support directory must exist before the store is built, because the function passed
        // to the store dereferences it.
        m_support = std::make_unique<SupportDirectory>(m_directory);
        m_store = std::make_unique<TestStore>([this](const Services &services) {
            return services.with(*m_support).with(m_platform).with(m_ports);
        });
        // The port is selected in the store because run reads it back from there for the step's
        // context.
        m_store->store().serialProvider()->setPortName(port);
    }

    bool installTool() {
        // Copying does not overwrite, so a second call on the same Harness returns false. The
        // permissions are set explicitly so that the owner can start the copy and also change or
        // remove it, as some tests do.
        return QDir().mkpath(m_directory) && QFile::copy(QStringLiteral(TESSARO_FAKE_FLASHER), toolPath()) &&
               QFile::setPermissions(toolPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    /// The tool plays these directives, then records its arguments.
    bool setScript(const QStringList &directives) {
        // The script lies beside the tool, under the tool's name with ".script" added. Opening it
        // for writing empties it, so a later call replaces the earlier script. The support
        // directory must already exist.
        QFile file(toolPath() + QStringLiteral(".script"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The record directive is put in front of the caller's: {"exit 2"} gives a file of two
        // lines, record with the path of the arguments file, then exit 2.
        file.write((QStringList{"record " + argumentsFile()} + directives).join('\n').toUtf8() + '\n');
        return true;
    }
    void writeImages() {
        // A failed check in this helper returns from the helper only: the failure is recorded, but
        // the calling test goes on.
        for (const char *name :
             {"firmware.bin", "boot_app0.bin", "bootloader_dio_40m.bin", "partitions.bin"}) {
            QFile image(QDir(m_directory).filePath(QString::fromLatin1(name)));
            QVERIFY(image.open(QIODevice::WriteOnly));
            image.write("image");
        }
    }

    /// The tool, where present, playing `script` ("<none>": its own run), the four
    /// images, and an earlier run's lines in the page's log.
    bool prepareRun(const QStringList &script, const QStringList &earlierLog, bool toolPresent = true) {
        if (!QDir().mkpath(m_directory) || (toolPresent && !installTool()))
            return false;
        if (toolPresent && script != QStringList{"<none>"} && !setScript(script))
            return false;
        writeImages();
        for (const QString &line : earlierLog)
            log().publish(line);
        return true;
    }

    QString directory() const { return m_directory; }
    // The name has no ".exe" on any host, which matches the Linux platform that the store is
    // given.
    QString toolPath() const { return QDir(m_directory).filePath(QStringLiteral("flasher")); }
    // The file lies in the temporary directory itself, outside the support directory.
    QString argumentsFile() const { return m_temp.filePath(QStringLiteral("arguments.txt")); }
    QStringList recordedArguments() const { return readLines(argumentsFile()); }
    // Nothing deletes the arguments file between runs, so this tells whether the tool has run at
    // all in this Harness, not whether the latest step started it.
    bool toolRan() const { return QFile::exists(argumentsFile()); }

    TestStore &testStore() { return *m_store; }
    /// Deletes the store with its step lists, as the program's exit does.
    void dropStore() { m_store.reset(); }
    Store &store() { return m_store->store(); }
    FakePortSource &ports() { return m_ports; }
    void useSupportDirectory(const QString &path) { *m_support = SupportDirectory(path); }
    CommandLog &log() { return *store().operationPages()->page(QStringLiteral("reset"))->commandProvider(); }

    /// Runs the "Reset" list's step of that name and waits for its completion.
    std::optional<StepOutcome> run(const QString &stepName, ProgressReport progress = {}) {
        const ActionItem *step = findStep(store().operationPages()->page(QStringLiteral("reset"))->actions(), stepName);
        if (!step)
            return std::nullopt;
        return runStepAndWait(*step, StepContext{store().serialProvider()->portName(), &log(), progress});
    }

private:
    // Members are destroyed in reverse order: the store goes first, and with it a tool still
    // running, then what its services refer to, and the temporary directory last. Keep this order
    // when adding members.
    QTemporaryDir m_temp;
    QString m_directory;
    // The platform is fixed, so the tool's file name and the separator are the same on whichever
    // system the tests run.
    PlatformDescription m_platform = PlatformDescription::forLinux();
    FakePortSource m_ports;
    std::unique_ptr<SupportDirectory> m_support;
    std::unique_ptr<TestStore> m_store;
};

} // namespace

// "Erase Chip" and "Install Firmware" running a real child process that plays the tool.
class TestFlasherSteps : public QObject {
    Q_OBJECT

private slots:
    // The 5.x tool takes a pipe for a terminal when TERM names one: whatever session
    // runs the tests, the tool sees TERM only where a test sets it.
    void initTestCase() {
        qunsetenv("TERM");
        qunsetenv("NO_COLOR");
    }

    void outcomes_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("script"); // "<none>": no script, the stand-in's own run
        // These lines are published before the step starts, to show that a marker left in the log
        // by an earlier run does not count.
        QTest::addColumn<QStringList>("earlierLog");
        QTest::addColumn<bool>("toolPresent");
        QTest::addColumn<bool>("expected");

        const QString erase = QStringLiteral("Erase Chip");
        const QString install = QStringLiteral("Install Firmware");
        const QStringList none;
        // The marker is only the start of this line, "Chip erase completed"; the words after it
        // vary and must not matter.
        const QStringList eraseMarker{"out Chip erase completed successfully in 1.0s"};
        const QStringList writeMarker{"out Hash of data verified."};

        QTest::newRow("erase: marker, exit 0") << erase << eraseMarker << none << true << true;
        QTest::newRow("install: marker, exit 0") << install << writeMarker << none << true << true;
        QTest::newRow("erase: no marker, exit 0")
            << erase << QStringList{"out Erasing..."} << none << true << false;
        QTest::newRow("install: no marker, exit 0")
            << install << QStringList{"out Writing..."} << none << true << false;
        // The two steps judge the exit code differently: an erase that printed its marker succeeds
        // even with exit code 1, while an install needs both its marker and exit code 0.
        QTest::newRow("erase: marker, exit 1")
            << erase << (eraseMarker + QStringList{"exit 1"}) << none << true << true;
        QTest::newRow("install: marker, exit 1")
            << install << (writeMarker + QStringList{"exit 1"}) << none << true << false;
        QTest::newRow("erase: no marker, exit 1") << erase << QStringList{"exit 1"} << none << true << false;
        // No tool is installed for these rows, so the script column is not used. A tool that
        // cannot start is a failed outcome, not an error.
        QTest::newRow("erase: cannot start") << erase << none << none << false << false;
        QTest::newRow("install: cannot start") << install << none << none << false << false;
        QTest::newRow("erase: stale marker from an earlier run")
            << erase << QStringList{"out nothing erased"} << QStringList{"Chip erase completed successfully"}
            << true << false;
        QTest::newRow("install: stale marker from an earlier run")
            << install << QStringList{} << QStringList{"Hash of data verified."} << true << false;
        QTest::newRow("erase: marker inside a longer line")
            << erase << QStringList{"out [12:00] Chip erase completed (0.5 s)"} << none << true << true;
        QTest::newRow("erase: marker is case-sensitive")
            << erase << QStringList{"out chip erase completed"} << none << true << false;
        QTest::newRow("install: marker on standard error only")
            << install << QStringList{"err Hash of data verified."} << none << true << false;
        // The raw directive adds no line end, so the last piece of output has to be examined when
        // the process ends, even though no newline completed it.
        QTest::newRow("install: marker in an unterminated last line")
            << install << QStringList{"raw Hash of data verified."} << none << true << true;
        QTest::newRow("install: the other step's marker") << install << eraseMarker << none << true << false;
        QTest::newRow("erase: marker of the 5.x generation")
            << erase << QStringList{"out Flash memory erased successfully in 0.1 seconds."} << none << true << true;
        QTest::newRow("erase: stand-in's own run") << erase << QStringList{"<none>"} << none << true << true;
        QTest::newRow("erase: stand-in's own run, 5.x wording")
            << erase << QStringList{"generation 5", "default"} << none << true << true;
        QTest::newRow("install: stand-in's own run, 5.x wording")
            << install << QStringList{"generation 5", "default"} << none << true << true;
        QTest::newRow("install: stand-in's own run")
            << install << QStringList{"<none>"} << none << true << true;
    }

    void outcomes() {
        QFETCH(QString, step);
        QFETCH(QStringList, script);
        QFETCH(QStringList, earlierLog);
        QFETCH(bool, toolPresent);
        QFETCH(bool, expected);

        Harness h;
        QVERIFY(h.prepareRun(script, earlierLog, toolPresent));

        const auto outcome = h.run(step);
        QVERIFY(outcome);
        QVERIFY2(outcome->ok() || outcome->failure().kind != StepFailure::Kind::Error,
                 qPrintable(outcomeText(*outcome)));
        QVERIFY2(outcome->ok() == expected, qPrintable(h.log().lines().join(" | ")));
        QCOMPARE(h.ports().closedPorts(), QStringList{port});
    }

    // The log holds what a terminal would show; standard output gets every line the
    // tool wrote, as it wrote it.
    void toolOutputBecomesLogLinesAndStandardOutput() {
        Harness h;
        QVERIFY(h.installTool());
        QVERIFY(h.setScript({
            R"(raw Connecting\r\n)",
            R"(raw Writing 10 %\rWriting 50 %\rWriting 100 %\n)",
            R"(raw \n\n\r\n)",
            "out    indented line",
            "err this goes to standard error",
            "out Hash of data verified.",
            R"(raw Leaving)",
        }));
        h.writeImages();
        h.log().publish(QStringLiteral("> Starting Install Firmware"));
        QSignalSpy notified(&h.log(), &CommandLog::changed);

        const auto outcome = h.run(QStringLiteral("Install Firmware"));
        QVERIFY(outcome);
        QCOMPARE(*outcome, StepOutcome::success());
        QCOMPARE(h.log().lines(), (QStringList{"> Starting Install Firmware", "Connecting", "Writing 100 %",
                                               "   indented line", "Hash of data verified.", "Leaving"}));
        QVERIFY(notified.count() > 0);
        QCOMPARE(h.testStore().printedLines(),
                 (QStringList{"Connecting", "Writing 10 %", "Writing 50 %", "Writing 100 %", "   indented line",
                              "Hash of data verified.", "Leaving"}));
    }

    // Either generation of the tool, with TERM naming a terminal or unset: the console
    // never shows an escape sequence, and what the tool redraws or erases in place is
    // redrawn or erased in the log as well. Standard output keeps every line as written.
    void theLogShowsWhatATerminalShows_data() {
        QTest::addColumn<QByteArray>("term");      // empty: unset
        QTest::addColumn<int>("generation");
        QTest::addColumn<QStringList>("expectedLog"); // after "> Starting Install Firmware"
        QTest::addColumn<bool>("escapesPrinted");

        // The stand-in writes an image of 5 bytes at each offset; see fake_flasher.cpp.
        const QStringList offsets{"0x1000", "0x8000", "0xe000", "0x10000"};
        QStringList fourLog{"Stand-in flasher", "Connecting...."};
        for (const QString &offset : offsets) {
            const QString image = QStringLiteral("<d>/%1").arg(offset);
            fourLog << QStringLiteral("Writing at %1... (100 %)").arg(offset) << "Wrote " + image + " at " + offset
                    << "Hash of data verified.";
        }
        fourLog << "Leaving..." << "Resetting the chip";

        auto hex = [](const QString &offset) {
            return QStringLiteral("0x%1").arg(offset.mid(2).toUInt(nullptr, 16), 8, 16, QLatin1Char('0'));
        };
        QStringList fiveHeader{"Stand-in flasher", "Connecting...."};
        for (const QString &offset : offsets)
            fiveHeader << QStringLiteral("Flash will be erased from %1 to %2...")
                              .arg(hex(offset), QStringLiteral("0x%1").arg(offset.mid(2).toUInt(nullptr, 16) + 0xfff, 8,
                                                                            16, QLatin1Char('0')));
        const QString wrote = QStringLiteral(
            "Wrote 5 bytes (3 compressed) at %1 in 0.1 seconds (100.0 kbit/s).");
        QStringList fiveTerminal = fiveHeader;
        QStringList fivePipe = fiveHeader;
        for (const QString &offset : offsets) {
            fiveTerminal << wrote.arg(hex(offset)) << "Hash of data verified.";
            fivePipe << "Compressed 5 bytes to 3...";
            for (const char *bar : {"[                              ]   0.0% 0/3",
                                    "[======>                       ]  25.0% 0/3",
                                    "[==============>               ]  50.0% 1/3",
                                    "[=====================>        ]  75.0% 2/3",
                                    "[==============================] 100.0% 3/3"})
                fivePipe << QStringLiteral("Writing at %1 %2 bytes... ").arg(hex(offset), QLatin1String(bar));
            fivePipe << wrote.arg(hex(offset)) << "Hash of data verified.";
        }
        fiveTerminal << "Hard resetting via RTS pin...";
        fivePipe << "Hard resetting via RTS pin...";

        QTest::newRow("4.x, TERM set") << QByteArray("xterm-256color") << 4 << fourLog << false;
        QTest::newRow("4.x, TERM unset") << QByteArray() << 4 << fourLog << false;
        QTest::newRow("5.x, TERM set") << QByteArray("xterm-256color") << 5 << fiveTerminal << true;
        QTest::newRow("5.x, TERM unset") << QByteArray() << 5 << fivePipe << false;
    }

    void theLogShowsWhatATerminalShows() {
        QFETCH(QByteArray, term);
        QFETCH(int, generation);
        QFETCH(QStringList, expectedLog);
        QFETCH(bool, escapesPrinted);

        auto unsetTerm = qScopeGuard([] { qunsetenv("TERM"); });
        if (!term.isEmpty())
            qputenv("TERM", term);

        Harness h;
        QVERIFY(h.installTool());
        QVERIFY(h.setScript({QStringLiteral("generation %1").arg(generation), "default"}));
        h.writeImages();
        h.log().publish(QStringLiteral("> Starting Install Firmware"));
        const auto outcome = h.run(QStringLiteral("Install Firmware"));
        QVERIFY(outcome && outcome->ok());

        QStringList expected{"> Starting Install Firmware"};
        for (QString line : expectedLog) {
            // The 4.x stand-in names each image by its path.
            static const QRegularExpression imageAt(QStringLiteral("^Wrote <d>/(0x[0-9a-f]+) at "));
            const QRegularExpressionMatch match = imageAt.match(line);
            if (match.hasMatch()) {
                const QHash<QString, QString> images{{"0x1000", "bootloader_dio_40m.bin"},
                                                     {"0x8000", "partitions.bin"},
                                                     {"0xe000", "boot_app0.bin"},
                                                     {"0x10000", "firmware.bin"}};
                line = "Wrote " + QDir(h.directory()).filePath(images.value(match.captured(1))) + " at " +
                       match.captured(1);
            }
            expected << line;
        }
        QCOMPARE(h.log().lines(), expected);
        const QStringList printed = h.testStore().printedLines();
        const bool anyEscape = std::any_of(printed.cbegin(), printed.cend(),
                                           [](const QString &line) { return line.contains(QChar(0x1b)); });
        QCOMPARE(anyEscape, escapesPrinted);
        // Every state of every image's bar, as the tool wrote it: four images, five states.
        const auto barStates = std::count_if(printed.cbegin(), printed.cend(),
                                             [](const QString &line) { return line.contains("Writing at"); });
        QCOMPARE(barStates, 20);
    }

    // The 5.x generation's fatal error in red on a terminal, on standard error: the log
    // shows the words, without the colour's escapes.
    void aColouredErrorShowsWithoutEscapes() {
        auto unsetTerm = qScopeGuard([] { qunsetenv("TERM"); });
        qputenv("TERM", "xterm");
        Harness h;
        QVERIFY(h.installTool());
        QVERIFY(h.setScript({"generation 5", "no-board", "default"}));
        h.writeImages();
        const auto outcome = h.run(QStringLiteral("Install Firmware"));
        QVERIFY(outcome && !outcome->ok());
        QVERIFY2(h.log().lines().contains(
                     QStringLiteral("A fatal error occurred: Failed to connect to ESP32: No serial data received.")),
                 qPrintable(h.log().lines().join(QLatin1Char('|'))));
        for (const QString &line : h.log().lines())
            QVERIFY2(!line.contains(QChar(0x1b)), qPrintable(line));
    }

    // A failed run ends with one line that says why, after the tool's standard error of
    // this run; a run that succeeds keeps its standard error hidden.
    void failedRunsSayWhy_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("fault");      // what is done to the tool besides its script
        QTest::addColumn<QStringList>("script"); // empty: the stand-in's own run
        // The log after the run; <tool> and <d> stand for the tool's path and the support
        // directory, a '*' in the last line for the system's own words.
        QTest::addColumn<QStringList>("expectedLog");

        const QString erase = QStringLiteral("Erase Chip");
        const QString install = QStringLiteral("Install Firmware");
        const QString code2 = QStringLiteral("The flashing tool exited with code 2");
        const QString noEraseMarker = QStringLiteral(
            R"(The flashing tool exited with code 0 but did not print "Chip erase completed" or )"
            R"("Flash memory erased successfully")");

        // The system's words; on Windows "the system cannot find the file specified" and
        // "access is denied".
        QTest::newRow("missing tool") << install << "missing" << QStringList{}
                                      << QStringList{"Could not start the flashing tool <tool>: "
#ifdef Q_OS_WIN
                                                     "*"
#else
                                                     "no such file or directory"
#endif
                                      };
        QTest::newRow("tool not executable") << erase << "not-executable" << QStringList{}
                                             << QStringList{"Could not start the flashing tool <tool>: "
#ifdef Q_OS_WIN
                                                            "*"
#else
                                                            "permission denied"
#endif
                                             };
        QTest::newRow("support directory blocked by a file")
            << install << "nodir" << QStringList{}
            << QStringList{"Cannot create the support directory <d>/flasher/inside a file: *"};
        QTest::newRow("exit code 2, standard error shown after standard output")
            << install << ""
            << QStringList{"err first complaint", "out Connecting....", "err A fatal error occurred: no board",
                           "exit 2"}
            << QStringList{"Connecting....", "first complaint", "A fatal error occurred: no board", code2};
        QTest::newRow("erase: exit code 2 without the marker")
            << erase << "" << QStringList{"out Connecting....", "exit 2"} << QStringList{"Connecting....", code2};
        QTest::newRow("install: marker, then exit 1")
            << install << "" << QStringList{"out Hash of data verified.", "exit 1"}
            << QStringList{"Hash of data verified.", "The flashing tool exited with code 1"};
        QTest::newRow("erase: exit 0 without the marker")
            << erase << "" << QStringList{"out Erasing...", "err the marker is on standard error only",
                                          "err Chip erase completed"}
            << QStringList{"Erasing...", "the marker is on standard error only", "Chip erase completed",
                           noEraseMarker};
        QTest::newRow("install: exit 0 without the marker")
            << install << "" << QStringList{"out Writing..."}
            << QStringList{"Writing...",
                           R"(The flashing tool exited with code 0 but did not print "Hash of data verified")"};
        // A cause the tool names gets one line of advice under the failure line.
        const QString noAnswer = QStringLiteral("The board did not answer: check that it is powered and that the "
                                                "cable carries data, then hold BOOT while the tool connects");
        // The tool's last words, which say why it failed, come right before its end: they
        // are in the log, printed and read for advice even without a line break after
        // them, and even behind far more output than a pipe holds.
        const QString noData =
            QStringLiteral("A fatal error occurred: Failed to connect to ESP32: No serial data received.");
        QTest::newRow("erase: the last words without a line break, right before exit 2")
            << erase << "" << QStringList{"out Connecting....", "raw " + noData, "exit 2"}
            << QStringList{"Connecting....", noData, code2, noAnswer};
        QTest::newRow("install: the last words behind a flood of output, then exit 2 at once")
            << install << ""
            << QStringList{"out Connecting....", "out-bytes 262144", "raw " + noData, "exit 2"}
            << QStringList{"Connecting...."} + QStringList(262144 / 64, QString(63, QLatin1Char('o'))) +
                   QStringList{noData, code2, noAnswer};
        QTest::newRow("5.x generation, no board answers")
            << erase << "" << QStringList{"generation 5", "no-board", "default"}
            << QStringList{"Stand-in flasher", "Connecting....",
                           "A fatal error occurred: Failed to connect to ESP32: No serial data received.", code2,
                           noAnswer};
        QTest::newRow("4.x generation, no board answers: its error is on standard output")
            << install << "" << QStringList{"no-board", "default"}
            << QStringList{"Stand-in flasher", "Connecting....",
                           "A fatal error occurred: Failed to connect to ESP32: No serial data received.", code2,
                           noAnswer};
#ifdef Q_OS_UNIX
        QTest::newRow("tool killed by a signal")
            // Standard error first: once "started" is seen, both are in the pipes, and the
            // kill cannot come between them.
            << install << "killed" << QStringList{"err about to wait", "out started", "sleep 600000"}
            << QStringList{"started", "about to wait", "The flashing tool was ended by signal 9 (Killed)"};
#endif
    }

    void failedRunsSayWhy() {
        QFETCH(QString, step);
        QFETCH(QString, fault);
        QFETCH(QStringList, script);
        QFETCH(QStringList, expectedLog);

        Harness h;
        QVERIFY(h.installTool());
        h.writeImages();
        const QString pidFile = QDir(h.directory()).filePath(QStringLiteral("pid"));
        if (fault == "killed")
            script.prepend("pid " + pidFile);
        if (!script.isEmpty())
            QVERIFY(h.setScript(script));
        if (fault == "missing") {
            QVERIFY(QFile::remove(h.toolPath()));
        } else if (fault == "not-executable") {
#ifdef Q_OS_WIN
            // Windows runs any file it can read that is a program: one that is not is
            // what it refuses to start.
            QFile tool(h.toolPath());
            QVERIFY(tool.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(tool.write("not a program\n") > 0);
#else
            QVERIFY(QFile::setPermissions(h.toolPath(), QFile::ReadOwner | QFile::WriteOwner));
#endif
        } else if (fault == "nodir") {
            h.useSupportDirectory(QDir(h.directory()).filePath("flasher/inside a file"));
        }

        std::optional<StepOutcome> outcome;
        if (fault == "killed") {
#ifdef Q_OS_UNIX
            bool completed = false;
            findStep(h.store().operationPages()->page(QStringLiteral("reset"))->actions(), step)
                ->run(StepContext{port, &h.log()}, [&](StepOutcome o) {
                    outcome = o;
                    completed = true;
                });
            QVERIFY(waitUntil(
                [&] { return h.log().lines().contains(QStringLiteral("started")) && QFile::exists(pidFile); },
                std::chrono::seconds(5)));
            const QStringList pid = readLines(pidFile);
            QCOMPARE(::kill(pid_t(pid.value(0).toLongLong()), SIGKILL), 0);
            QVERIFY(waitUntil([&] { return completed; }, std::chrono::seconds(5)));
            if (!outcome->ok()) // as the runner writes it
                outcome->failure().writeTo(h.log());
#endif
        } else {
            outcome = h.run(step);
        }
        QVERIFY(outcome);
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->failure().kind, StepFailure::Kind::Reason);
        expectedLog.replaceInStrings(QStringLiteral("<tool>"), h.toolPath());
        expectedLog.replaceInStrings(QStringLiteral("<d>"), h.directory());
        if (fault == "nodir") // a folder the program names is named as the system writes it
            expectedLog.last() = QDir::toNativeSeparators(expectedLog.last());
        const QStringList lines = h.log().lines();
        // A list comparison names only the first difference; the failure line says which
        // way the run went wrong (the tool never started, or its words went missing).
        const auto showLog = qScopeGuard([&lines] {
            if (QTest::currentTestFailed())
                qWarning().noquote() << "the log:" << lines.join(QStringLiteral(" | "));
        });
        QCOMPARE(lines.mid(0, lines.size() - 1), expectedLog.mid(0, expectedLog.size() - 1));
        QVERIFY2(matchesLinePattern(lines.value(lines.size() - 1), expectedLog.constLast()), qPrintable(lines.join(" | ")));
        // The tool's lines, standard error included, are printed; the program's own lines are not.
        const QStringList toolLines = h.testStore().printedLines();
        QCOMPARE(toolLines, expectedLog.mid(0, toolLines.size()));
        QVERIFY(expectedLog.size() - toolLines.size() >= 1 && expectedLog.size() - toolLines.size() <= 2);
    }

    // Each generation's failure texts, as the stand-in prints them on this system, give one
    // line of advice in the tool's terms under the failure line; the tool's lines stay as
    // they are.
    void failedRunsAdviseWhatToDo_data() {
        QTest::addColumn<int>("generation");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("expectedAdvice");

        const QString busy = QStringLiteral("The port is busy: another program has /dev/ttyUSB0 open (a serial "
                                            "monitor, another flashing tool); close it, then start again");
        const struct {
            const char *failure;
            QString advice;
        } causes[] = {
            {"busy", busy},
#ifdef Q_OS_WIN
            {"denied", busy}, // Windows says "Access is denied" for a port another program holds
#else
            {"denied", QStringLiteral("This user may not open /dev/ttyUSB0: add it to the dialout or uucp group "
                                      "(sudo usermod -aG dialout $USER), log out and back in, then start again")},
#endif
            {"gone", QStringLiteral("/dev/ttyUSB0 doesn't exist any more: plug the adapter in again, press refresh "
                                    "and choose its port")},
            {"boot-mode", QStringLiteral("The board is not in download mode: hold its BOOT button, press and release "
                                         "EN (RESET), release BOOT, then start again")},
            {"no-answer", QStringLiteral("The board did not answer: check that it is powered and that the cable "
                                         "carries data, then hold BOOT while the tool connects")},
            {"wrong-chip", QStringLiteral("The board carries an ESP32-S3, not the ESP32 this firmware is for: use a "
                                          "board with an ESP32")},
        };
        for (int generation : {4, 5})
            for (const auto &cause : causes)
                QTest::addRow("%d.x, %s", generation, cause.failure) << generation << QString::fromLatin1(cause.failure)
                                                                    << cause.advice;
    }

    void failedRunsAdviseWhatToDo() {
        QFETCH(int, generation);
        QFETCH(QString, failure);
        QFETCH(QString, expectedAdvice);

        Harness h;
        QVERIFY(h.prepareRun({"generation " + QString::number(generation), "fails-with " + failure, "default"}, {}));
        const std::optional<StepOutcome> outcome = h.run(QStringLiteral("Install Firmware"));
        QVERIFY(outcome);
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->failure().kind, StepFailure::Kind::Reason);
        const QStringList lines = h.log().lines();
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join(" | ")));
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("The flashing tool exited with code 2"));
        QCOMPARE(lines.constLast(), expectedAdvice);
        // Every line the tool wrote is in the log as it wrote it, before the program's two.
        QCOMPARE(lines.mid(0, lines.size() - 2), h.testStore().printedLines());
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(),
                            [](const QString &line) { return line.startsWith("A fatal error occurred: "); }));
    }

    // How far a step is comes from the tool's own progress lines of this run, through
    // the real pipe; only changes of the figure are reported.
    void progressFromTheToolsLines_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("script"); // "<none>": no script, the stand-in's own run
        QTest::addColumn<QStringList>("earlierLog");
        QTest::addColumn<QList<int>>("expected"); // the figures reported, in order

        const QString install = QStringLiteral("Install Firmware");
        const QStringList none;
        // The four images of 5 bytes take a sector of 4 KiB each; each is a quarter.
        const QList<int> quarters{0, 6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93, 100};
        QTest::newRow("4.x: the stand-in's own run, no regions announced")
            << install << QStringList{"<none>"} << none << quarters;
        QTest::newRow("5.x: the stand-in's own run, every region announced first")
            << install << QStringList{"generation 5", "default"} << none << quarters;
        QTest::newRow("5.x: the stand-in's own run, each region announced before its image")
            << install << QStringList{"generation 5", "announce-each", "default"} << none << quarters;
        QTest::newRow("4.x on a terminal: carriage-return updates")
            << install
            << QStringList{R"(raw \rWriting at 0x00010000... (50 %)\rWriting at 0x00010002... (100 %))",
                           R"(raw \rWrote 5 bytes at 0x00010000 in 1.0 seconds (393.2 kbit/s)...\n)",
                           "out Hash of data verified."}
            << none << QList<int>{12, 25};
        QTest::newRow("5.x on a terminal: the bar among escapes")
            << install
            << QStringList{R"(raw \r\x1b[KWriting at 0x00001000 [==============>               ]  50.0% )"
                           R"(3/6 bytes... \x1b[F)",
                           R"(raw \r\x1b[KWriting at 0x00001005 [==============================] 100.0% )"
                           R"(6/6 bytes... \n)",
                           R"(raw \x1b[1A\x1b[2KWrote 5 bytes (6 compressed) at 0x00001000 in 1.2 )"
                           R"(seconds (327.7 kbit/s).\n)",
                           "out Hash of data verified."}
            << none << QList<int>{12, 25};
        QTest::newRow("a progress line left by an earlier run does not count")
            << install << QStringList{"out Connecting....", "out Hash of data verified."}
            << QStringList{"Writing at 0x00010000... (42 %)"} << QList<int>{};
        QTest::newRow("erase: the stand-in's own run prints no progress")
            << QStringLiteral("Erase Chip") << QStringList{"<none>"} << none << QList<int>{};
    }

    void progressFromTheToolsLines() {
        QFETCH(QString, step);
        QFETCH(QStringList, script);
        QFETCH(QStringList, earlierLog);
        QFETCH(QList<int>, expected);

        Harness h;
        QVERIFY(h.prepareRun(script, earlierLog));

        QList<int> reported;
        const auto outcome =
            h.run(step, [&reported](std::optional<int> percent) { reported.append(percent.value_or(-1)); });
        QVERIFY(outcome);
        QVERIFY2(outcome->ok(), qPrintable(h.log().lines().join(" | ")));
        QCOMPARE(reported, expected);
    }

    // Every argument reaches the tool whole, with the directory's spaces, quotes and dash.
    void argumentsReachTheToolUnbroken() {
        Harness h;
        QVERIFY(h.installTool());
        QVERIFY(h.setScript({"out Chip erase completed"}));
        const auto erased = h.run(QStringLiteral("Erase Chip"));
        QVERIFY(erased);
        QCOMPARE(*erased, StepOutcome::success());
        QCOMPARE(h.recordedArguments(), expectedEraseArguments(port));

        QVERIFY(h.setScript({"out Hash of data verified"}));
        const auto installed = h.run(QStringLiteral("Install Firmware"));
        QVERIFY(installed);
        QCOMPARE(*installed, StepOutcome::success());
        const QString d = h.directory();
        QCOMPARE(h.recordedArguments(),
                 expectedInstallArguments(port, [&](const QString &image) { return d + "/" + image; }));
    }

    // What stops a step before the tool starts: one error, which the runner shows as one line.
    void errorsBeforeTheToolStarts_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("messagePart");
        // Two steps with two faults each give four rows. The step's name is part of the row's
        // name, which keeps the names distinct.
        for (const QString step : {QStringLiteral("Erase Chip"), QStringLiteral("Install Firmware")}) {
            QTest::addRow("%s: no port selected", qPrintable(step)) << step << "noport"
                                                                    << "No serial port";
            QTest::addRow("%s: serial library error", qPrintable(step))
                << step << "serial"
                << "Serial error: Permission denied (code 13)";
        }
    }

    void errorsBeforeTheToolStarts() {
        QFETCH(QString, step);
        QFETCH(QString, fault);
        QFETCH(QString, messagePart);

        Harness h;
        QVERIFY(h.installTool());
        QVERIFY(h.setScript({"out Chip erase completed", "out Hash of data verified"}));
        h.writeImages();
        if (fault == "noport") {
            h.store().serialProvider()->setPortName({});
        } else if (fault == "serial") {
            FakePort broken = FakePort::adapter(port);
            broken.lookupError = SerialError{QStringLiteral("Permission denied"), 13};
            h.ports().setPorts({broken});
        }

        const auto outcome = h.run(step);
        QVERIFY(outcome);
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->failure().kind, StepFailure::Kind::Error);
        QVERIFY2(outcome->failure().reason.contains(messagePart), qPrintable(outcomeText(*outcome)));
        QVERIFY(!outcome->failure().reason.contains('\n'));
        QVERIFY(!h.toolRan());
        QCOMPARE(h.log().lines(), QStringList{"Error: " + outcome->failure().reason});
    }

    // A run belongs to its step list while it goes: the list's StepRuns holds it until it
    // ends, and deleting the list (the program's exit deletes the store) ends the tool too.
    // A tool that ends when asked lets the program go at once; one that ignores the
    // request is given 3 seconds to let go of the port, then killed.
    void aRunBelongsToItsListWhileItGoes_data() {
        QTest::addColumn<bool>("toolIgnoresTheRequest");
        QTest::newRow("tool ends when asked") << false;
#ifdef Q_OS_UNIX
        QTest::newRow("tool ignores the request to end") << true;
#endif
    }

    void aRunBelongsToItsListWhileItGoes() {
        QFETCH(bool, toolIgnoresTheRequest);
        Harness h;
        QVERIFY(h.installTool());
        h.writeImages();
        StepList *steps = h.store().operationPages()->page(QStringLiteral("reset"))->actions();
        const StepRuns *runs = steps->findChild<StepRuns *>();
        QVERIFY(runs);
        QVERIFY(runs->children().isEmpty());

        QVERIFY(h.setScript({"out Hash of data verified"}));
        const auto finished = h.run(QStringLiteral("Install Firmware"));
        QVERIFY(finished);
        QCOMPARE(*finished, StepOutcome::success());
        QVERIFY(waitUntil([&] { return runs->children().isEmpty(); }, std::chrono::seconds(5)));

        const QString release = QDir(h.directory()).filePath(QStringLiteral("release"));
        QStringList script{"out waiting", "await " + release};
        if (toolIgnoresTheRequest)
            script.prepend(QStringLiteral("ignore-terminate"));
        QVERIFY(h.setScript(script));
        bool completed = false;
        findStep(steps, QStringLiteral("Install Firmware"))
            ->run(StepContext{port, &h.log()}, [&completed](StepOutcome) { completed = true; });
        QVERIFY(waitUntil([&] { return h.log().lines().contains(QStringLiteral("waiting")); },
                          std::chrono::seconds(5)));
        QCOMPARE(runs->children().size(), 1);
        const auto *runner = runs->children().constFirst()->findChild<ProcessRunner *>();
        QVERIFY(runner);
        const qint64 toolId = runner->processId();
        QCOMPARE_GT(toolId, 0);

        QElapsedTimer exit;
        exit.start();
        h.dropStore();
        const qint64 exitMs = exit.elapsed();
        QVERIFY(!completed);
#ifdef Q_OS_UNIX
        QCOMPARE(::kill(pid_t(toolId), 0), -1); // no such process: ended and reaped
#endif
#ifdef Q_OS_WIN
        if (const HANDLE tool = OpenProcess(SYNCHRONIZE, FALSE, DWORD(toolId))) {
            const DWORD state = WaitForSingleObject(tool, 0);
            CloseHandle(tool);
            QCOMPARE(state, DWORD(WAIT_OBJECT_0)); // ended
        }
        // A console tool can be sent no request on Windows: it is ended at once, and
        // the window never waits out the grace.
        QVERIFY2(exitMs < 3000, qPrintable(QStringLiteral("the exit waited %1 ms for a tool on Windows").arg(exitMs)));
#else
        if (toolIgnoresTheRequest) {
            QVERIFY2(exitMs >= 3000,
                     qPrintable(QStringLiteral("the exit killed a tool that ignored the "
                                               "request to end after %1 ms, before 3 s of grace")
                                    .arg(exitMs)));
            QVERIFY2(exitMs < 4000, qPrintable(QStringLiteral("the exit waited %1 ms for a tool that ignored "
                                                              "the request to end; the grace is 3 s")
                                                   .arg(exitMs)));
        } else {
            QVERIFY2(exitMs < 3000, qPrintable(QStringLiteral("the exit waited %1 ms for a tool that ended "
                                                              "when asked")
                                                   .arg(exitMs)));
        }
#endif
    }

    // A chatty tool: its standard error is read as it comes and only its end is kept.
    // It never waits on a full pipe, the step completes on the marker that follows, and
    // the program's memory does not grow with what the tool wrote.
    void aFloodOfStandardErrorIsDrainedInBoundedMemory() {
        constexpr qint64 mib = 1024 * 1024;
        constexpr qint64 chatter = 128 * mib; // a pipe holds 64 KiB
        Harness h;
        QVERIFY(h.installTool());
        h.writeImages();
        QVERIFY(h.setScript({"err-bytes " + QString::number(chatter), "out Hash of data verified."}));
        const bool measured = resetPeakMemory();
        const qint64 before = peakMemory();

        const auto outcome = h.run(QStringLiteral("Install Firmware"));
        const qint64 rise = peakMemory() - before;
        QVERIFY2(outcome, "a tool that wrote 128 MiB to standard error before its marker never finished");
        QVERIFY2(outcome->ok(),
                 "a tool that wrote 128 MiB to standard error before its marker did not complete the step");
        QCOMPARE(h.log().lines(), QStringList{"Hash of data verified."});
        if (!measured)
            QSKIP("the peak memory of a process can be measured on Linux only");
        QVERIFY2(
            rise < 32 * mib,
            qPrintable(QStringLiteral("the program's memory rose by %1 MiB while the tool wrote %2 MiB to "
                                      "standard error: it was kept, not discarded")
                           .arg(rise / mib)
                           .arg(chatter / mib)));
    }

    // A virus scanner holds a freshly saved tool for some seconds, and Windows refuses to
    // start it meanwhile: the step tries again for a while, and when the file stays held
    // its line says what probably holds it. Elsewhere a file another program has open
    // starts at once.
    void aHeldToolIsStartedOnceReleased_data() {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("started");
#ifdef Q_OS_WIN
        const bool heldStopsTheStart = true;
#else
        const bool heldStopsTheStart = false;
#endif
        QTest::newRow("held for 1.5 s") << 1500 << true;
        QTest::newRow("held throughout") << 60000 << !heldStopsTheStart;
    }

    void aHeldToolIsStartedOnceReleased() {
        QFETCH(int, holdMs);
        QFETCH(bool, started);
        Harness h;
        QVERIFY(h.installTool());
        h.writeImages();
        QVERIFY(h.setScript({"out Hash of data verified."}));
        QProcess holder;
        holder.start(QStringLiteral(TESSARO_FILE_HOLDER), {h.toolPath(), QString::number(holdMs)});
        QVERIFY2(holder.waitForReadyRead(30000), "the holder did not take the tool");
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

        const auto outcome = h.run(QStringLiteral("Install Firmware"));
        holder.kill();
        holder.waitForFinished();
        QVERIFY(outcome);
        const QStringList lines = h.log().lines();
        QVERIFY2(outcome->ok() == started, qPrintable(lines.join(" | ")));
        QCOMPARE(h.toolRan(), started);
        if (!started)
            QVERIFY2(matchesLinePattern(
                         lines.value(lines.size() - 1),
                         "Could not start the flashing tool " + h.toolPath() +
                             ": *; another program, such as a virus scanner, probably holds the file"),
                     qPrintable(lines.join(" | ")));
    }

    void aPortTheLibraryDoesNotKnowIsLeftToTheTool() {
        Harness h;
        QVERIFY(h.installTool());
        QVERIFY(h.setScript({"out Chip erase completed"}));
        h.ports().setPorts({});
        const auto outcome = h.run(QStringLiteral("Erase Chip"));
        QVERIFY(outcome);
        QCOMPARE(*outcome, StepOutcome::success());
        QCOMPARE(h.ports().closedPorts(), QStringList{port});
    }
};

// Creates an application object without a GUI, which gives the child process its event handling.
// The generated file included below is needed because the test class is declared in a source file.
QTEST_GUILESS_MAIN(TestFlasherSteps)
#include "tst_flashersteps.moc"
