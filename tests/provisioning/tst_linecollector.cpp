/*
 * Feeds byte chunks to a LineCollector and compares what its callback received, what it still
 * holds as pending, and what closing it adds. Most cases are rows of one table that run through
 * the same test body, which writes the row's chunks in order before it compares anything. The last
 * test looks between two writes instead, to show that a line is handed over by the write that
 * completes it.
 */
#include "LineCollector.h"

#include <QTest>

// How the flashing tool's output bytes become log lines.
class TestLineCollector : public QObject {
    Q_OBJECT

private slots:
    // The lists of lines are cumulative: linesAfterClose repeats what came before the close, so a
    // row with nothing held back has the same list twice.
    void lines_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("linesBeforeClose");
        QTest::addColumn<QByteArray>("heldBack");
        QTest::addColumn<QStringList>("linesAfterClose");

        using Chunks = QList<QByteArray>;
        QTest::newRow("line feeds") << Chunks{"a\nb\n"} << QStringList{"a", "b"} << QByteArray()
                                    << QStringList{"a", "b"};
        QTest::newRow("carriage return alone ends a line")
            << Chunks{"10 %\r20 %\r30 %\n"} << QStringList{"10 %", "20 %", "30 %"} << QByteArray()
            << QStringList{"10 %", "20 %", "30 %"};
        QTest::newRow("CR LF ends one line")
            << Chunks{"a\r\nb\r\n"} << QStringList{"a", "b"} << QByteArray() << QStringList{"a", "b"};
        // The line feed that opens the second chunk belongs to the carriage return that ended the
        // first, so no empty line may appear between "a" and "b".
        QTest::newRow("CR LF split between chunks")
            << Chunks{"a\r", "\nb\n"} << QStringList{"a", "b"} << QByteArray() << QStringList{"a", "b"};
        QTest::newRow("blank lines dropped") << Chunks{"\n\na\n\r\n\n\rb\n\n"} << QStringList{"a", "b"}
                                             << QByteArray() << QStringList{"a", "b"};
        QTest::newRow("line split over chunks")
            << Chunks{"Hash of ", "data ver", "ified\n"} << QStringList{"Hash of data verified"}
            << QByteArray() << QStringList{"Hash of data verified"};
        QTest::newRow("unterminated tail held back until close")
            << Chunks{"a\nlast"} << QStringList{"a"} << QByteArray("last") << QStringList{"a", "last"};
        // The third chunk both ends "partial" with its leading carriage return and leaves "next"
        // pending, which close() then delivers.
        QTest::newRow("tail completed by a later chunk")
            << Chunks{"par", "tial", "\rnext"} << QStringList{"partial"} << QByteArray("next")
            << QStringList{"partial", "next"};
        QTest::newRow("spaces are kept") << Chunks{"  indented  \n"} << QStringList{"  indented  "}
                                         << QByteArray() << QStringList{"  indented  "};
        QTest::newRow("only line breaks")
            << Chunks{"\r\n\r\n", "\n"} << QStringList{} << QByteArray() << QStringList{};
        QTest::newRow("nothing") << Chunks{} << QStringList{} << QByteArray() << QStringList{};
        // A character cut between chunks still decodes whole, whatever the system's code page.
        QTest::newRow("multibyte character split")
            << Chunks{"gr\xc3", "\xbc\xc3\x9f\n"} << QStringList{QStringLiteral(u"grüß")} << QByteArray()
            << QStringList{QStringLiteral(u"grüß")};
        // A Python tool on Windows writes its pipe in the ANSI code page (here "grüß" in
        // Windows-1252): bytes that are not UTF-8 decode in the system's own code page.
        QTest::newRow("not UTF-8") << Chunks{"gr\xfc\xdf\n"}
                                   << QStringList{QString::fromLocal8Bit("gr\xfc\xdf")} << QByteArray()
                                   << QStringList{QString::fromLocal8Bit("gr\xfc\xdf")};
    }

    void lines() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, linesBeforeClose);
        QFETCH(QByteArray, heldBack);
        QFETCH(QStringList, linesAfterClose);

        QStringList delivered;
        // The callback writes to delivered by reference, so delivered is declared first and
        // outlives the collector.
        LineCollector collector([&](const QString &line) { delivered.append(line); });
        for (const QByteArray &chunk : chunks)
            collector.write(chunk);
        // Compared before close(), as a tail delivered too early would otherwise look the same as
        // one released by closing.
        QCOMPARE(delivered, linesBeforeClose);
        QCOMPARE(collector.pending(), heldBack);
        collector.close();
        QCOMPARE(delivered, linesAfterClose);
        QVERIFY(collector.pending().isEmpty());
        // A second close must not deliver the tail again.
        collector.close();
        QCOMPARE(delivered, linesAfterClose);
    }

    void eachLineArrivesWithTheChunkThatCompletesIt() {
        QStringList delivered;
        LineCollector collector([&](const QString &line) { delivered.append(line); });
        collector.write("first\nsec");
        QCOMPARE(delivered, QStringList{"first"});
        // The carriage return completes "second" at once, without waiting to see whether a line
        // feed follows.
        collector.write("ond\r");
        QCOMPARE(delivered, (QStringList{"first", "second"}));
    }
};

QTEST_GUILESS_MAIN(TestLineCollector)
#include "tst_linecollector.moc"
