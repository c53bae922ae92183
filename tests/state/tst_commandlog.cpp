#include "CommandLog.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The three kinds of write into a command log: who hears of them and what the log
// (and the view's model) holds after each.
class TestCommandLog : public QObject {
    Q_OBJECT

private slots:
    void writes_data() {
        QTest::addColumn<QStringList>(
            "script"); // "p:x" publish, "q:x" quiet, "r:x" replace, "c" clear, "s" sync,
                       // "t:N:x|y" the last N lines rewritten as x and y (a tool's redraw)
        QTest::addColumn<QStringList>("expectedLines");
        QTest::addColumn<int>("expectedRows");
        QTest::addColumn<int>("expectedNotifications");

        QTest::newRow("publish to empty") << QStringList{"p:a"} << QStringList{"a"} << 1 << 1;
        QTest::newRow("quiet alone notifies nobody") << QStringList{"q:a"} << QStringList{"a"} << 0 << 0;
        QTest::newRow("quiet shows with next publish")
            << QStringList{"q:a", "p:b"} << QStringList{"a", "b"} << 2 << 1;
        QTest::newRow("quiet shows on view sync") << QStringList{"q:a", "s"} << QStringList{"a"} << 1 << 0;
        QTest::newRow("replace drops everything")
            << QStringList{"p:a", "q:b", "r:err"} << QStringList{"err"} << 1 << 2;
        QTest::newRow("clear then publish")
            << QStringList{"p:a", "p:b", "c", "p:c"} << QStringList{"c"} << 1 << 4;
        QTest::newRow("second run appends")
            << QStringList{"q:> Starting x", "p:> Completed x", "q:> Starting x", "p:> Completed x"}
            << QStringList{"> Starting x", "> Completed x", "> Starting x", "> Completed x"} << 4 << 2;
        QTest::newRow("redraw of the last line")
            << QStringList{"p:a", "p:10 %", "t:1:50 %"} << QStringList{"a", "50 %"} << 2 << 3;
        QTest::newRow("redraw that erases lines")
            << QStringList{"p:a", "p:b", "p:c", "t:2:done"} << QStringList{"a", "done"} << 2 << 4;
        QTest::newRow("redraw that adds lines")
            << QStringList{"p:a", "t:1:b|c|d"} << QStringList{"b", "c", "d"} << 3 << 2;
        QTest::newRow("redraw shows quiet lines first")
            << QStringList{"p:a", "q:b", "t:1:c"} << QStringList{"a", "c"} << 2 << 2;
        QTest::newRow("redraw of more lines than there are")
            << QStringList{"p:a", "t:5:b"} << QStringList{"b"} << 1 << 2;
    }

    void writes() {
        QFETCH(QStringList, script);
        QFETCH(QStringList, expectedLines);
        QFETCH(int, expectedRows);
        QFETCH(int, expectedNotifications);

        CommandLog log;
        QAbstractItemModelTester tester(&log, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&log, &CommandLog::changed);
        for (const QString &step : script) {
            const QString text = step.mid(2);
            switch (step.at(0).toLatin1()) {
            case 'p':
                log.publish(text);
                break;
            case 'q':
                log.appendQuiet(text);
                break;
            case 'r':
                log.replace(text);
                break;
            case 'c':
                log.clear();
                break;
            case 's':
                log.syncView();
                break;
            case 't': {
                const qsizetype colon = text.indexOf(QLatin1Char(':'));
                log.rewriteTail(text.left(colon).toInt(), text.mid(colon + 1).split(QLatin1Char('|')));
                break;
            }
            }
        }
        QCOMPARE(log.lines(), expectedLines);
        QCOMPARE(log.rowCount(), expectedRows);
        QCOMPARE(log.count(), expectedRows);
        QCOMPARE(changed.count(), expectedNotifications);
        for (int row = 0; row < expectedRows; ++row)
            QCOMPARE(log.data(log.index(row), CommandLog::LineRole).toString(), expectedLines.at(row));
    }

    void publishedValueIsANewSnapshot() {
        CommandLog log;
        log.publish(QStringLiteral("a"));
        const QStringList before = log.lines();
        log.publish(QStringLiteral("b"));
        QCOMPARE(before, QStringList{"a"});
    }

    // The console lays out at most the limit of a line; the log keeps it whole.
    void theConsoleGetsALineCut_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cut");
        QTest::newRow("at the limit") << int(CommandLog::shownLineLimit) << false;
        QTest::newRow("one more") << int(CommandLog::shownLineLimit) + 1 << true;
        QTest::newRow("10 MiB") << 10 * 1024 * 1024 << true;
    }
    void theConsoleGetsALineCut() {
        QFETCH(int, length);
        QFETCH(bool, cut);
        CommandLog log;
        const QString line(length, QLatin1Char('x'));
        log.publish(line);
        const QString shown = log.data(log.index(0), CommandLog::ShownLineRole).toString();
        QCOMPARE(log.lines().at(0).size(), length);
        QCOMPARE(log.lineAt(0).size(), length);
        if (!cut) {
            QCOMPARE(shown, line);
            return;
        }
        QVERIFY(shown.startsWith(line.left(CommandLog::shownLineLimit) + QStringLiteral(" … [line cut here: ")));
        QVERIFY2(shown.endsWith(QStringLiteral("%L1 characters in all; Copy takes the whole line]").arg(length)),
                 qPrintable(shown.right(80)));
        QVERIFY(shown.size() < CommandLog::shownLineLimit + 100);
    }

    void settingTheSameListNotifiesNobody() {
        CommandLog log;
        log.publish(QStringLiteral("a"));
        QSignalSpy changed(&log, &CommandLog::changed);
        log.set(log.lines());
        QCOMPARE(changed.count(), 0);
        log.set(QStringList{QStringLiteral("a")});
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCommandLog)
#include "tst_commandlog.moc"
