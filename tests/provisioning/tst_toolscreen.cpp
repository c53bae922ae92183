#include "CommandLog.h"
#include "ToolScreen.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// What a terminal shows of the flashing tool's output: the lines a log keeps of it.
class TestToolScreen : public QObject {
    Q_OBJECT

private slots:
    void shownLines_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("line feeds") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("CR LF ends one line") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("a redraw after a carriage return replaces the line")
            << QByteArray("Writing at 0x1000... (10 %)\rWriting at 0x1000... (50 %)\r\nWrote\n")
            << QStringList{"Writing at 0x1000... (50 %)", "Wrote"};
        QTest::newRow("a shorter redraw covers only the line's start, as on a terminal")
            << QByteArray("abcdef\rXY\n") << QStringList{"XYcdef"};
        QTest::newRow("5.x bar: return, erase to the end, redraw")
            << QByteArray("\r\x1b[KWriting at 0x00001000 [>   ]  10.0% 1/9 bytes... "
                          "\r\x1b[KWriting at 0x00001000 [====] 100.0% 9/9 bytes... \n")
            << QStringList{"Writing at 0x00001000 [====] 100.0% 9/9 bytes... "};
        QTest::newRow("5.x stage: lines erased from below, the result written over them")
            << QByteArray("Flash will be erased\nCompressed 5 bytes to 3...\n\r\x1b[K[====] 100.0%\n"
                          "\x1b[1A\x1b[2K\x1b[1A\x1b[2KWrote 5 bytes\nHash of data verified.\n")
            << QStringList{"Flash will be erased", "Wrote 5 bytes", "Hash of data verified."};
        QTest::newRow("erased lines that nothing covers leave")
            << QByteArray("keep\ngone 1\ngone 2\n\x1b[1A\x1b[2K\x1b[1A\x1b[2K") << QStringList{"keep"};
        QTest::newRow("to the start of the line above")
            << QByteArray("one\ntwo\x1b[F\x1b[Kdone\n") << QStringList{"done", "two"};
        QTest::newRow("colours") << QByteArray("\x1b[1;36mNote:\x1b[0m Flash mode \x1b[1;31mdio\x1b[0m\n")
                                 << QStringList{"Note: Flash mode dio"};
        QTest::newRow("a window title") << QByteArray("\x1b]0;flasher\x07text\n") << QStringList{"text"};
        QTest::newRow("a window title ended by ESC \\")
            << QByteArray("\x1b]2;flasher\x1b\\text\n") << QStringList{"text"};
        QTest::newRow("a title never ended ends with its line")
            << QByteArray("\x1b]0;flasher\nnext\n") << QStringList{"next"};
        QTest::newRow("cursor hidden and shown")
            << QByteArray("\x1b[?25lbusy\x1b[?25h\n") << QStringList{"busy"};
        QTest::newRow("a character set chosen") << QByteArray("\x1b(Bplain\n") << QStringList{"plain"};
        QTest::newRow("backspace") << QByteArray("ab\bc\n") << QStringList{"ac"};
        QTest::newRow("up past the first line stays on it") << QByteArray("\x1b[9Aa\n") << QStringList{"a"};
        QTest::newRow("bell and other controls show nothing")
            << QByteArray("a\x07\x01z\n") << QStringList{"az"};
        QTest::newRow("blank lines dropped") << QByteArray("\n\n   \r\n\na\n") << QStringList{"a"};
        QTest::newRow("beyond ASCII") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                    "e\n")
                                      << QStringList{u"Grüße"_qs};
        QTest::newRow("an unterminated last line") << QByteArray("a\nlast") << QStringList{"a", "last"};
    }

    // Whole, and a byte at a time: a sequence or a character cut between two reads of
    // the pipe shows the same.
    void shownLines() {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, lines);
        QCOMPARE(ToolScreen::plainLines(output), lines);

        ToolScreen bytewise;
        for (const char c : output)
            bytewise.write(QByteArrayView(&c, 1));
        bytewise.close();
        QCOMPARE(bytewise.lines(), lines);
    }

    // Into a log: the log's last line is redrawn in place, lines the tool erases leave
    // it, and the model tells the view each change.
    void aLogKeepsWhatTheScreenShows() {
        CommandLog log;
        QAbstractItemModelTester modelTester(&log, QAbstractItemModelTester::FailureReportingMode::QtTest);
        log.publish(QStringLiteral("> Starting Install Firmware"));
        QSignalSpy notified(&log, &CommandLog::changed);
        QSignalSpy inserted(&log, &CommandLog::rowsInserted);
        QSignalSpy redrawn(&log, &CommandLog::dataChanged);

        ToolScreen screen(&log);
        screen.write("Compressed 5 bytes\n\r\x1b[K[>   ] 10%");
        QCOMPARE(log.lines(),
                 (QStringList{"> Starting Install Firmware", "Compressed 5 bytes", "[>   ] 10%"}));
        screen.write("\r\x1b[K[==> ] 50%");
        QCOMPARE(log.lines(),
                 (QStringList{"> Starting Install Firmware", "Compressed 5 bytes", "[==> ] 50%"}));
        screen.write("\r\x1b[K[====] 100%\n");
        QCOMPARE(log.lines(),
                 (QStringList{"> Starting Install Firmware", "Compressed 5 bytes", "[====] 100%"}));
        QCOMPARE(inserted.count(), 1);
        QVERIFY(redrawn.count() >= 1);
        QCOMPARE(log.count(), 3);

        screen.write("\x1b[1A\x1b[2K\x1b[1A\x1b[2KWrote 5 bytes\nHash of data verified.\n");
        QCOMPARE(log.lines(),
                 (QStringList{"> Starting Install Firmware", "Wrote 5 bytes", "Hash of data verified."}));
        QCOMPARE(log.count(), 3);
        QCOMPARE(notified.count(), 4); // one new value per chunk that changed the screen
    }

    // Clear during a run: the tool's next redraw is then the log's only line.
    void clearingTheLogMidRedraw() {
        CommandLog log;
        ToolScreen screen(&log);
        screen.write("first\nWriting 10 %\r");
        log.clear();
        screen.write("Writing 50 %\r");
        QCOMPARE(log.lines(), QStringList{"Writing 50 %"});
        screen.write("Writing 90 %\r\nnext\n");
        QCOMPARE(log.lines(), (QStringList{"Writing 90 %", "next"}));
    }

    // Another writer's line after the tool's: the tool's later redraws stay below it.
    void anotherWritersLineStays() {
        CommandLog log;
        ToolScreen screen(&log);
        screen.write("a 10 %\r");
        log.publish(QStringLiteral("someone else"));
        screen.write("a 20 %\r");
        QCOMPARE(log.lines(), (QStringList{"a 10 %", "someone else", "a 20 %"}));
    }

    // The screen is small: a line the cursor can no longer reach stays in the log as it is.
    void linesOutOfReachAreSettled() {
        CommandLog log;
        ToolScreen screen(&log);
        QByteArray output;
        for (int i = 0; i < 100; ++i)
            output += "line " + QByteArray::number(i) + '\n';
        screen.write(output);
        screen.write("\x1b[99A\x1b[2K");
        const int reachable = ToolScreen::reachableLines;
        QCOMPARE(log.lines().size(), 99);
        QVERIFY(log.lines().contains(QStringLiteral("line %1").arg(100 - reachable)));
        QVERIFY(!log.lines().contains(QStringLiteral("line %1").arg(101 - reachable)));
    }
};

QTEST_GUILESS_MAIN(TestToolScreen)
#include "tst_toolscreen.moc"
