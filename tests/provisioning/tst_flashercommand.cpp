/*
 * Checks how a platform description becomes the flashing tool's command line: its name and server
 * path, then the program path and argument list for erasing and installing. The two table-driven
 * tests get their rows from the slot of the same name ending in _data, and Qt Test runs the test
 * once for each row. No process is started. Apart from the test of the current machine, the
 * platform is chosen explicitly, so the Windows path form is checked on other systems too.
 */
#include "ExpectedToolArguments.h"
#include "FlasherCommand.h"
#include "PlatformDescription.h"

#include <QTest>

// The flashing tool's program path and arguments, for each platform's path form.
class TestFlasherCommand : public QObject {
    Q_OBJECT

private slots:
    void platforms_data() {
        QTest::addColumn<QString>("osName");
        QTest::addColumn<QString>("toolFile");
        QTest::addColumn<QString>("serverPath");
        QTest::newRow("windows") << "windows"
                                 << "flasher.exe"
                                 << "/utils/windows/flasher.exe";
        QTest::newRow("linux") << "linux"
                               << "flasher"
                               << "/utils/linux/flasher";
        QTest::newRow("macos") << "macos"
                               << "flasher"
                               << "/utils/macos/flasher";
    }

    void platforms() {
        QFETCH(QString, osName);
        QFETCH(QString, toolFile);
        QFETCH(QString, serverPath);
        // Whatever is neither "windows" nor "linux" falls through to macOS, so a new row with
        // another name fails at the first comparison until it gets its own branch.
        const PlatformDescription platform = osName == "windows" ? PlatformDescription::forWindows()
                                             : osName == "linux" ? PlatformDescription::forLinux()
                                                                 : PlatformDescription::forMacos();
        QCOMPARE(platform.osName(), osName);
        QCOMPARE(platform.flasherFileName(), toolFile);
        QCOMPARE(platform.flasherServerPath(), serverPath);
    }

    void currentPlatformIsThisMachine() {
        const PlatformDescription current = PlatformDescription::current();
#if defined(Q_OS_WIN)
        QCOMPARE(current.osName(), QStringLiteral("windows"));
        QCOMPARE(current.separator(), QLatin1Char('\\'));
#elif defined(Q_OS_MACOS)
        QCOMPARE(current.osName(), QStringLiteral("macos"));
        QCOMPARE(current.separator(), QLatin1Char('/'));
#else
        // A build for neither Windows nor macOS is expected to report itself as linux.
        QCOMPARE(current.osName(), QStringLiteral("linux"));
        QCOMPARE(current.separator(), QLatin1Char('/'));
#endif
    }

    void commands_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("directory"); // as the support directory lookup gives it
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("nativeDirectory");

        QTest::newRow("linux") << false << "/home/tech/.local/share/Quorvel/Tessaro Tools"
                               << "/dev/ttyUSB0"
                               << "/home/tech/.local/share/Quorvel/Tessaro Tools";
        // The port and each path must stay one list element: "/dev/tty USB0 --baud 1" is a single
        // argument, not a port followed by an option.
        QTest::newRow("spaces, quotes and dashes stay inside their argument")
            << false << R"(/tmp/a "b" --chip c;rm -rf x)"
            << "/dev/tty USB0 --baud 1"
            << R"(/tmp/a "b" --chip c;rm -rf x)";
        // The directory comes in with forward slashes and must come out with backslashes, in the
        // program path as well as in the image paths.
        QTest::newRow("windows backslashes")
            << true << "C:/Users/Tech Name/AppData/Roaming/Quorvel/Tessaro Tools"
            << "COM3"
            << R"(C:\Users\Tech Name\AppData\Roaming\Quorvel\Tessaro Tools)";
    }

    void commands() {
        QFETCH(bool, windows);
        QFETCH(QString, directory);
        QFETCH(QString, port);
        QFETCH(QString, nativeDirectory);
        const PlatformDescription platform =
            windows ? PlatformDescription::forWindows() : PlatformDescription::forLinux();
        // The separator is written out instead of being taken from the platform, so the expected
        // paths do not depend on the code under test.
        const QString sep = windows ? QStringLiteral("\\") : QStringLiteral("/");
        const QString tool = nativeDirectory + sep + (windows ? "flasher.exe" : "flasher");

        const FlasherCommand erase = FlasherCommand::erase(platform, directory, port);
        QCOMPARE(erase.program, tool);
        QCOMPARE(erase.arguments, expectedEraseArguments(port));

        const FlasherCommand install = FlasherCommand::install(platform, directory, port);
        QCOMPARE(install.program, tool);
        // The helper turns image names into paths through this function, so a forward slash left
        // in an image path fails the Windows row.
        const QStringList expected = expectedInstallArguments(
            port, [&](const QString &image) { return nativeDirectory + sep + image; });
        QCOMPARE(install.arguments, expected);
    }
};

QTEST_GUILESS_MAIN(TestFlasherCommand)
#include "tst_flashercommand.moc"
