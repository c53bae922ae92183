#include "DownloadProgress.h"
#include "FlasherProgress.h"
#include "LineCollector.h"

#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

using Files = QList<DownloadProgress::File>;

/// The lines the steps make of a tool's output (the output has not ended).
QStringList linesOf(const QByteArray &output) {
    QStringList lines;
    LineCollector collector([&lines](const QString &line) { lines.append(line); });
    collector.write(output);
    return lines;
}

// Four regions as the tool announces them before writing: 16 KiB, 4 KiB, 8 KiB and
// 48 KiB, 76 KiB in all.
const QByteArray plan = "Flash will be erased from 0x00001000 to 0x00004fff...\n"
                        "Flash will be erased from 0x00008000 to 0x00008fff...\n"
                        "Flash will be erased from 0x0000e000 to 0x0000ffff...\n"
                        "Flash will be erased from 0x00010000 to 0x0001bfff...\n";

const QByteArray connected4 = "esptool.py v4.7.0\nSerial port /dev/ttyUSB0\nConnecting....\n"
                              "Chip is ESP32-D0WD-V3 (revision v3.1)\nUploading stub...\nRunning stub...\n"
                              "Stub running...\nChanging baud rate to 2000000\nChanged.\n"
                              "Configuring flash size...\nAuto-detected Flash size: 4MB\n";

// 4.x into a pipe: each update is a line of its own.
QByteArray written4(const QByteArray &address, int uncompressed, int compressed) {
    return "Compressed " + QByteArray::number(uncompressed) + " bytes to " + QByteArray::number(compressed) +
           "...\nWriting at " + address + "... (100 %)\nWrote " + QByteArray::number(uncompressed) + " bytes (" +
           QByteArray::number(compressed) + " compressed) at " + address +
           " in 0.4 seconds (effective 327.7 kbit/s)...\nHash of data verified.\n";
}

const QByteArray firstThree4 = written4("0x00001000", 16384, 10240) + written4("0x00008000", 3072, 128) +
                               written4("0x0000e000", 8192, 47);

// 5.x into a pipe: the bar, redrawn from the line's start and ended with a line feed.
QByteArray bar5(const QByteArray &address, const QByteArray &bar, const QByteArray &figure,
                const QByteArray &bytes) {
    return "\rWriting at " + address + " [" + bar + "] " + figure + "% " + bytes + " bytes... \n";
}

// 5.x on a terminal: the bar redrawn in place, with escapes that clear the line and
// move up; the result overwrites it.
QByteArray terminalBar5(const QByteArray &address, const QByteArray &bar, const QByteArray &figure,
                        const QByteArray &bytes, bool last = false) {
    return "\r\x1b[KWriting at " + address + " [" + bar + "] " + figure + "% " + bytes + " bytes... " +
           (last ? "\n" : "\x1b[F");
}

const QByteArray emptyBar = "                              ";
const QByteArray halfBar = "==============>               ";
const QByteArray fullBar = "==============================";

} // namespace

// How far a step is: the flashing tool's own lines, and the bytes of a download.
class TestStepProgress : public QObject {
    Q_OBJECT

private slots:
    void toolOutput_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<std::optional<int>>("expected");
        const std::optional<int> none;

        // 4.x
        QTest::newRow("4.x: no progress line yet") << connected4 + plan << none;
        QTest::newRow("4.x: first image half written, weighted by its region")
            << connected4 + plan + "Compressed 16384 bytes to 10240...\nWriting at 0x00001000... (50 %)\n"
            << std::optional<int>(10); // 8 of 76 KiB
        QTest::newRow("4.x: three images written, the last one half")
            << connected4 + plan + firstThree4 + "Compressed 49152 bytes to 30000...\n" +
                   "Writing at 0x00010000... (25 %)\nWriting at 0x00014000... (50 %)\n"
            << std::optional<int>(68); // (16 + 4 + 8 + 24) of 76 KiB
        QTest::newRow("4.x: every image written")
            << connected4 + plan + firstThree4 + written4("0x00010000", 49152, 30000) +
                   "Leaving...\nHard resetting via RTS pin...\n"
            << std::optional<int>(100);
        QTest::newRow("4.x: carriage-return updates, the last one waiting for its line break")
            << connected4 + plan + firstThree4 + "Compressed 49152 bytes to 30000...\n" +
                   "\rWriting at 0x00010000... (25 %)\rWriting at 0x00014000... (50 %)"
                   "\rWriting at 0x00018000... (75 %)"
            << std::optional<int>(68);
        QTest::newRow("4.x: without regions, the current image's own figure")
            << connected4 + firstThree4 + "Compressed 49152 bytes to 30000...\nWriting at 0x00010000... (33 %)\n"
            << std::optional<int>(33);
        QTest::newRow("4.x: without regions, an image after one that did not say it ended")
            << connected4 + "Writing at 0x00001000... (100 %)\nWriting at 0x00010000... (20 %)\n"
            << std::optional<int>(20);
        QTest::newRow("4.x: an image that did not say it ended, the next one found by its address")
            << connected4 + plan + "Writing at 0x00001000... (100 %)\nWriting at 0x00008000... (100 %)\n"
            << std::optional<int>(26); // 20 of 76 KiB
        QTest::newRow("4.x: an image outside the regions shows its own figure")
            << connected4 + plan + "Writing at 0x00200000... (40 %)\n" << std::optional<int>(40);
        QTest::newRow("4.x: a figure without a space before the sign")
            << connected4 + "Writing at 0x00010000... (7%)\n" << std::optional<int>(7);

        // 5.x
        QTest::newRow("5.x: the bar into a pipe, weighted")
            << connected4 + plan + firstThree4 + "Compressed 49152 bytes to 30000...\n" +
                   bar5("0x00010000", emptyBar, "  0.0", "0/30000") +
                   bar5("0x00014000", halfBar, " 50.0", "15000/30000")
            << std::optional<int>(68);
        QTest::newRow("5.x: the bar on a terminal, escapes and carriage returns")
            << connected4 + plan + firstThree4 + "Compressed 49152 bytes to 30000...\n" +
                   terminalBar5("0x00010000", emptyBar, "  0.0", "0/30000") +
                   terminalBar5("0x00014000", halfBar, " 50.0", "15000/30000") +
                   terminalBar5("0x00016000", "==================>           ", " 62.0", "18600/30000")
            << std::optional<int>(68);
        QTest::newRow("5.x: the last image written on a terminal")
            << connected4 + plan + firstThree4 + terminalBar5("0x00010000", halfBar, " 50.0", "15000/30000") +
                   terminalBar5("0x0001c000", fullBar, "100.0", "30000/30000", true) +
                   "\x1b[1A\x1b[2K\x1b[1A\x1b[2KWrote 49152 bytes (30000 compressed) at 0x00010000 in 1.2 "
                   "seconds (327.7 kbit/s).\nHash of data verified.\n"
            << std::optional<int>(100);
        QTest::newRow("5.x: without regions, the image's own figure, cut to a whole percent")
            << bar5("0x00010000", "=============================>", " 99.9", "29970/30000")
            << std::optional<int>(99);

        // No progress
        QTest::newRow("an erase prints no progress")
            << connected4 + "Erasing flash (this may take a while)...\n"
                            "Chip erase completed successfully in 9.8s\nHard resetting via RTS pin...\n"
            << none;
        QTest::newRow("results without progress lines start no figure")
            << connected4 + plan +
                   "Compressed 16384 bytes to 10240...\nWrote 16384 bytes (10240 compressed) at 0x00001000 in "
                   "0.4 seconds (effective 327.7 kbit/s)...\nHash of data verified.\n"
            << none;
        QTest::newRow("a percentage inside other text")
            << QByteArray("Sketch uses 180565 bytes (13%) of program storage space.\n"
                          "Flash usage: (13 %) of 4MB, see the partition table\n")
            << none;
        QTest::newRow("a figure above 100 %") << QByteArray("Writing at 0x00010000... (250 %)\n") << none;
    }

    void toolOutput() {
        QFETCH(QByteArray, output);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(FlasherProgress::of(linesOf(output)), expected);
    }

    // take() says when the figure moved, so that only changes are passed on.
    void toolProgressTellsOfChangesOnly() {
        FlasherProgress progress;
        QVERIFY(!progress.take(QStringLiteral("Flash will be erased from 0x00010000 to 0x0001ffff...")));
        QVERIFY(progress.take(QStringLiteral("Writing at 0x00010000... (42 %)")));
        QCOMPARE(progress.percent(), std::optional<int>(42));
        QVERIFY(!progress.take(QStringLiteral("Writing at 0x00014000... (42 %)")));
        QVERIFY(!progress.take(QStringLiteral("Hash of data verified.")));
        QVERIFY(progress.take(QStringLiteral("Wrote 65536 bytes at 0x00010000 in 1.0 seconds (524.3 kbit/s)...")));
        QCOMPARE(progress.percent(), std::optional<int>(100));
    }

    void downloadFigure_data() {
        QTest::addColumn<Files>("files"); // the last one is the current one
        QTest::addColumn<std::optional<int>>("expected");
        const std::optional<qint64> unknown;

        QTest::newRow("nothing begun") << Files{} << std::optional<int>();
        QTest::newRow("one file, a quarter in") << Files{{4000, 1000}} << std::optional<int>(25);
        QTest::newRow("one file, nothing yet") << Files{{4000, 0}} << std::optional<int>(0);
        QTest::newRow("one file, all in") << Files{{4000, 4000}} << std::optional<int>(100);
        QTest::newRow("one file without a length") << Files{{unknown, 1000}} << std::optional<int>();
        QTest::newRow("the second file, lengths of both known")
            << Files{{3000, 3000}, {1000, 500}} << std::optional<int>(87); // 3500 of 4000
        QTest::newRow("an earlier file without a length counts by what arrived")
            << Files{{unknown, 3000}, {1000, 500}} << std::optional<int>(87);
        QTest::newRow("the current file without a length shows none")
            << Files{{3000, 3000}, {unknown, 500}} << std::optional<int>();
        QTest::newRow("more than announced counts as the announced length")
            << Files{{1000, 1500}, {1000, 0}} << std::optional<int>(50);
        QTest::newRow("empty files announced as empty") << Files{{0, 0}} << std::optional<int>();
    }

    void downloadFigure() {
        QFETCH(Files, files);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(DownloadProgress::figure(files), expected);
    }

    // The figure of a step never goes back, not even over a file that shows none.
    void downloadFigureNeverGoesBack() {
        DownloadProgress progress;
        QVERIFY(progress.begin(0, 1000));
        QCOMPARE(progress.percent(), std::optional<int>(0));
        QVERIFY(progress.receive(0, 1000));
        QCOMPARE(progress.percent(), std::optional<int>(100));
        // Now 1000 of 1000 + 3000: 25 % by the bytes, still 100 % as shown.
        QVERIFY(!progress.begin(1, 3000));
        QCOMPARE(progress.percent(), std::optional<int>(100));
        QVERIFY(progress.begin(2, std::nullopt));
        QCOMPARE(progress.percent(), std::optional<int>());
        QVERIFY(!progress.receive(2, 10));
        QVERIFY(!progress.percent());
        QVERIFY(progress.begin(3, 10));
        QCOMPARE(progress.percent(), std::optional<int>(100));
    }
};

QTEST_GUILESS_MAIN(TestStepProgress)
#include "tst_stepprogress.moc"
