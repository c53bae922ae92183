/*
 * Checks how Settings accepts or refuses two host names, a tool digest and a network idle limit.
 * Values go in either through the constructor or through a QProcessEnvironment passed to
 * fromEnvironment, and come back through the getters. A refused value does not stop construction:
 * it shows as non-empty text from the matching error getter, so the tests read value and error
 * together. The environments are built in memory, so the variables of the machine running the
 * tests play no part.
 */
#include "Settings.h"

#include <QTest>

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and its namesake then runs once per row, reading the columns with QFETCH by name and exact type.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void hostValidation_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("valid");
        QTest::newRow("name") << "firmware.example.com" << true;
        QTest::newRow("name and port") << "firmware.example.com:8443" << true;
        QTest::newRow("single label") << "localhost" << true;
        QTest::newRow("IPv4 and port") << "127.0.0.1:4433" << true;
        QTest::newRow("IPv6 in brackets") << "[::1]:4433" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("scheme") << "https://firmware.example.com" << false;
        QTest::newRow("path") << "firmware.example.com/evil" << false;
        QTest::newRow("credentials") << "user@firmware.example.com" << false;
        QTest::newRow("query") << "firmware.example.com?x=1" << false;
        QTest::newRow("space") << "firmware example.com" << false;
        // The two port rows sit just outside the accepted ends: 0 is refused, and so is 65536, one
        // above the largest 16-bit port.
        QTest::newRow("port zero") << "firmware.example.com:0" << false;
        QTest::newRow("port too large") << "firmware.example.com:65536" << false;
        QTest::newRow("empty port") << "firmware.example.com:" << false;
        QTest::newRow("leading dash") << "-firmware.example.com" << false;
        // Colons also separate the port, so an IPv6 address needs brackets, and brackets around a
        // plain name are refused.
        QTest::newRow("IPv6 without brackets") << "::1" << false;
        QTest::newRow("bracketed name") << "[firmware]" << false;
    }
    void hostValidation() {
        QFETCH(QString, host);
        QFETCH(bool, valid);
        QCOMPARE(Settings::isValidHost(host), valid);
        // The same text fills both host slots, so one row exercises both error getters, whose
        // messages must name their own variable.
        const Settings settings(host, host, {});
        QCOMPARE(settings.firmwareHostError().isEmpty(), valid);
        if (!valid)
            QVERIFY2(settings.firmwareHostError().contains("TESSARO_FIRMWARE_HOST"),
                     qPrintable(settings.firmwareHostError()));
        if (!valid)
            QVERIFY(settings.accountHostError().contains("TESSARO_ACCOUNT_HOST"));
    }

    void environmentOverridesDefaults() {
        QProcessEnvironment environment;
        environment.insert("TESSARO_FIRMWARE_HOST", " firmware.example.com:8443 ");
        // Set but empty is kept as an empty host and reported as an error, not replaced by a
        // default.
        environment.insert("TESSARO_ACCOUNT_HOST", "");
        // The digest comes back in lower case, while the spaces around the firmware host above are
        // dropped.
        environment.insert("TESSARO_FLASHER_SHA256", QString(64, 'A'));
        const Settings settings = Settings::fromEnvironment(environment);
        QCOMPARE(settings.firmwareHost(), "firmware.example.com:8443");
        QCOMPARE(settings.accountHost(), "");
        QVERIFY(!settings.accountHostError().isEmpty());
        QCOMPARE(settings.flasherSha256(), QString(64, 'a'));
        QCOMPARE(settings.flasherSha256Error(), "");
    }

    void idleTimeoutValidation_data() {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<qint64>("milliseconds"); // 0: refused
        QTest::newRow("whole seconds") << "60" << qint64(60000);
        QTest::newRow("fraction") << "0.25" << qint64(250);
        QTest::newRow("spaces around") << " 2 " << qint64(2000);
        QTest::newRow("one millisecond") << "0.001" << qint64(1);
        // 2147483.647 s is 2147483647 ms, the largest signed 32-bit value; the next row is one
        // millisecond more and is refused.
        QTest::newRow("largest") << "2147483.647" << qint64(2147483647);
        QTest::newRow("one millisecond too large") << "2147483.648" << qint64(0);
        QTest::newRow("zero") << "0" << qint64(0);
        // 0.4 ms is under the smallest step of one millisecond, so it is refused like zero.
        QTest::newRow("below a millisecond") << "0.0004" << qint64(0);
        QTest::newRow("negative") << "-1" << qint64(0);
        QTest::newRow("exponent") << "1e3" << qint64(0);
        QTest::newRow("unit") << "60s" << qint64(0);
        QTest::newRow("comma") << "0,5" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
    }
    void idleTimeoutValidation() {
        QFETCH(QString, seconds);
        QFETCH(qint64, milliseconds);
        const Settings settings({}, {}, {}, seconds);
        // The cast gives both sides the column's type, qint64.
        QCOMPARE(qint64(settings.networkIdleTimeout().count()), milliseconds);
        QCOMPARE(settings.networkIdleTimeoutError().isEmpty(), milliseconds > 0);
        if (milliseconds == 0)
            QVERIFY2(settings.networkIdleTimeoutError().contains("TESSARO_NETWORK_IDLE_TIMEOUT_S"),
                     qPrintable(settings.networkIdleTimeoutError()));
    }

    void idleTimeoutDefaultsToAMinute() {
        QCOMPARE(Settings().networkIdleTimeout(), std::chrono::milliseconds(60000));
        QCOMPARE(Settings::fromEnvironment(QProcessEnvironment()).networkIdleTimeout(),
                 std::chrono::milliseconds(60000));
        QProcessEnvironment environment;
        environment.insert("TESSARO_NETWORK_IDLE_TIMEOUT_S", "0.5");
        QCOMPARE(Settings::fromEnvironment(environment).networkIdleTimeout(), std::chrono::milliseconds(500));
    }

    // An empty variable counts as set: it replaces the built-in minute, and an idle
    // limit of nothing is malformed, so the step names the variable instead of waiting
    // a minute the user turned off.
    void emptyIdleLimitIsAnErrorNotTheDefault_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces only") << "  ";
    }
    void emptyIdleLimitIsAnErrorNotTheDefault() {
        QFETCH(QString, value);
        QProcessEnvironment environment;
        environment.insert("TESSARO_NETWORK_IDLE_TIMEOUT_S", value);
        const Settings settings = Settings::fromEnvironment(environment);
        QVERIFY2(settings.networkIdleTimeout().count() == 0,
                 "an empty TESSARO_NETWORK_IDLE_TIMEOUT_S fell back to the built-in default");
        // Both rows expect the same text with nothing between the quotes, so the message shows the
        // value after trimming.
        QCOMPARE(settings.networkIdleTimeoutError(),
                 "TESSARO_NETWORK_IDLE_TIMEOUT_S is not a number of seconds from 0.001 to 2147483: \"\"");
    }

    void digestValidation() {
        // An empty digest is no error. The last case has the full 64 characters but ends in "g",
        // so length alone does not pass.
        QCOMPARE(Settings({}, {}, {}).flasherSha256Error(), "");
        QVERIFY(Settings({}, {}, "abc").flasherSha256Error().contains("TESSARO_FLASHER_SHA256"));
        QVERIFY(!Settings({}, {}, QString(63, 'a') + "g").flasherSha256Error().isEmpty());
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
