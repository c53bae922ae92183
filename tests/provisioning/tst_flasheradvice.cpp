#include "FlasherAdvice.h"

#include <QTest>

// Which advice the tool's words of a failed run give, beyond what the stand-in tool
// prints: the order of the causes, the words that count only in their context, and
// output that names no known cause.
class TestFlasherAdvice : public QObject {
    Q_OBJECT

private slots:
    void advice_data() {
        QTest::addColumn<QStringList>("toolLines");
        QTest::addColumn<QString>("expected"); // the advice's first words; "" for none

        QTest::newRow("unknown output") << QStringList{"Connecting....", "A fatal error occurred: something new"}
                                        << "";
        QTest::newRow("no output") << QStringList{} << "";
        QTest::newRow("a missing image is not a missing port")
            << QStringList{"write_flash: error: argument <address> <filename>: [Errno 2] No such file or directory: "
                           "'firmware.bin'"}
            << "";
        QTest::newRow("permission denied outside an open failure")
            << QStringList{"PermissionError: [Errno 13] Permission denied: '/home/t/.cache'"} << "";
        QTest::newRow("Linux: held by another program")
            << QStringList{"A fatal error occurred: Could not open /dev/ttyUSB0, the port is busy or doesn't exist.",
                           "([Errno 16] could not open port /dev/ttyUSB0: [Errno 16] Device or resource busy: "
                           "'/dev/ttyUSB0')"}
            << "The port is busy";
        QTest::newRow("download mode wins over the generic connect failure")
            << QStringList{"A fatal error occurred: Failed to connect to ESP32: Wrong boot mode detected (0x13)! The "
                           "chip needs to be in download mode."}
            << "The board is not in download mode";
        QTest::newRow("download mode but no sync reply")
            << QStringList{"A fatal error occurred: Failed to connect to ESP32: Download mode successfully detected, "
                           "but getting no sync reply: The serial TX path seems to be down."}
            << "The board is in download mode but its answers do not arrive";
        QTest::newRow("noise instead of an answer")
            << QStringList{"A fatal error occurred: Failed to connect to ESP32: Invalid head of packet (0x1B): "
                           "Possible serial noise or corruption."}
            << "The board did not answer";
        QTest::newRow("4.x: the chip stopped mid-run")
            << QStringList{"Writing at 0x00010000... (12 %)", "A fatal error occurred: The chip stopped responding."}
            << "The board stopped answering during the run";
        QTest::newRow("5.x: no more data mid-run")
            << QStringList{"A fatal error occurred: No more data to read from the serial port. This can have many "
                           "causes, for troubleshooting steps visit: ..."}
            << "The board stopped answering during the run";
        QTest::newRow("4.x wrong chip, older wording with a comma")
            << QStringList{"A fatal error occurred: This chip is ESP32-C3, not ESP32. Wrong --chip argument?"}
            << "The board carries an ESP32-C3, not the ESP32";
    }

    void advice() {
        QFETCH(QStringList, toolLines);
        QFETCH(QString, expected);
        const std::optional<QString> advice = FlasherAdvice::forRun(toolLines, QStringLiteral("/dev/ttyUSB0"));
        if (expected.isEmpty()) {
            QVERIFY2(!advice, qPrintable(advice.value_or(QString())));
            return;
        }
        QVERIFY(advice);
        QVERIFY2(advice->startsWith(expected), qPrintable(*advice));
    }
};

QTEST_GUILESS_MAIN(TestFlasherAdvice)
#include "tst_flasheradvice.moc"
