#include "DownloadProgress.h"
#include "FlasherProgress.h"
#include "LineCollector.h"

#include <QTest>

#include <algorithm>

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

using Images = QList<FlasherProgress::Image>;

/// An image of the run, as the tool reports it: where it goes, its size, and its size
/// compressed.
struct WrittenImage {
    quint64 offset;
    int size;
    int compressed;
};

// The four images of the run, laid out as the board's flash has them: 16 KiB, 3 KiB
// (a sector of 4 KiB), 8 KiB and 48 KiB, 76 KiB of flash in all. The first three take
// 21, 26 and 36 % of it. boot_app0 fills its last sector: its region ends where the
// firmware's begins.
const QList<WrittenImage> layout = {
    {0x1000, 16384, 10240},
    {0x8000, 3072, 128},
    {0xe000, 8192, 47},
    {0x10000, 49152, 30000},
};

Images imagesOf(const QList<WrittenImage> &written) {
    Images images;
    for (const WrittenImage &image : written)
        images.append({image.offset, quint64(image.size)});
    return images;
}

QByteArray hex(quint64 value) {
    return "0x" + QByteArray::number(value, 16).rightJustified(8, '0');
}

// Both generations' words for the region an image takes.
QByteArray announcement(const WrittenImage &image) {
    const quint64 end = (image.offset + image.size + 0xfff) / 0x1000 * 0x1000 - 1;
    return "Flash will be erased from " + hex(image.offset) + " to " + hex(end) + "...\n";
}

QByteArray announcements(const QList<WrittenImage> &images) {
    QByteArray lines;
    for (const WrittenImage &image : images)
        lines += announcement(image);
    return lines;
}

const QByteArray connected4 = "esptool.py v4.7.0\nSerial port /dev/ttyUSB0\nConnecting....\n"
                              "Chip is ESP32-D0WD-V3 (revision v3.1)\nUploading stub...\nRunning stub...\n"
                              "Stub running...\nChanging baud rate to 2000000\nChanged.\n"
                              "Configuring flash size...\nAuto-detected Flash size: 4MB\n";
const QByteArray leaving4 = "\nLeaving...\nHard resetting via RTS pin...\n";

const QByteArray connected5 = "esptool v5.3.1\nConnected to ESP32 on /dev/ttyUSB0:\n"
                              "Chip type:          ESP32-D0WD-V3 (revision v3.1)\n"
                              "\nStub flasher running.\nChanging baud rate to 2000000...\nChanged.\n"
                              "\nConfiguring flash size...\n";
const QByteArray leaving5 = "\nHard resetting via RTS pin...\n";

// 4.x into a pipe, one image: a line per block, each before the block is sent, with
// the share of blocks sent once it is (so the first is above 0 and the last is 100),
// at the address of the uncompressed bytes sent before it.
QByteArray image4(const WrittenImage &image, int blocks) {
    QByteArray lines = "Compressed " + QByteArray::number(image.size) + " bytes to " +
                       QByteArray::number(image.compressed) + "...\n";
    for (int seq = 0; seq < blocks; ++seq)
        lines += "Writing at " + hex(image.offset + quint64(image.size) * seq / blocks) + "... (" +
                 QByteArray::number(100 * (seq + 1) / blocks) + " %)\n";
    return lines + "Wrote " + QByteArray::number(image.size) + " bytes (" +
           QByteArray::number(image.compressed) + " compressed) at " + hex(image.offset) +
           " in 0.4 seconds (effective 327.7 kbit/s)...\n"
           "Hash of data verified.\n";
}

// 5.x into a pipe, one image: the bar redrawn from the line's start, from 0 % to 100 %
// of the compressed bytes, at the address of the uncompressed bytes sent; so the last
// one is at the address after the image.
QByteArray image5(const WrittenImage &image, int blocks) {
    QByteArray lines = "Compressed " + QByteArray::number(image.size) + " bytes to " +
                       QByteArray::number(image.compressed) + "...\n";
    for (int sent = 0; sent <= blocks; ++sent) {
        const int filled = 30 * sent / blocks;
        const QByteArray bar = filled == 30 ? QByteArray(30, '=')
                               : filled == 0
                                   ? QByteArray(30, ' ')
                                   : QByteArray(filled - 1, '=') + '>' + QByteArray(30 - filled, ' ');
        const int bytes = image.compressed * sent / blocks;
        lines += "\rWriting at " + hex(image.offset + quint64(image.size) * sent / blocks) + " [" + bar +
                 "] " + QByteArray::number(100.0 * bytes / image.compressed, 'f', 1).rightJustified(5, ' ') +
                 "% " + QByteArray::number(bytes) + "/" + QByteArray::number(image.compressed) +
                 " bytes... \n";
    }
    return lines + "Wrote " + QByteArray::number(image.size) + " bytes (" +
           QByteArray::number(image.compressed) + " compressed) at " + hex(image.offset) +
           " in 0.1 seconds (327.7 kbit/s).\nHash of data verified.\n";
}

// 4.x and 5.x releases up to 5.1 announce every region first; later 5.x releases
// announce each just before its image.
enum class Announcements { None, AllFirst, EachBeforeItsImage };

/// A whole run of one generation: connecting, the images of the layout, leaving.
QByteArray run(const QByteArray &connected, QByteArray (*image)(const WrittenImage &, int),
               const QByteArray &leaving, Announcements announced, int blocks) {
    QByteArray output = connected;
    if (announced == Announcements::AllFirst)
        output += announcements(layout);
    for (const WrittenImage &written : layout)
        output += (announced == Announcements::EachBeforeItsImage ? announcement(written) : QByteArray()) +
                  image(written, blocks);
    return output + leaving;
}

QByteArray run4(Announcements announced, int blocks = 4) {
    return run(connected4, image4, leaving4, announced, blocks);
}

QByteArray run5(Announcements announced, int blocks = 4) {
    return run(connected5, image5, leaving5, announced, blocks);
}

/// The output without the lines that start with one of these texts.
QByteArray without(const QByteArray &output, const QList<QByteArray> &starts) {
    QByteArray kept;
    for (const QByteArray &line : output.split('\n')) {
        const QByteArray plain = line.startsWith('\r') ? line.mid(1) : line;
        if (std::none_of(starts.cbegin(), starts.cend(),
                         [&plain](const QByteArray &start) { return plain.startsWith(start); }))
            kept += line + '\n';
    }
    return kept;
}

// 5.x on a terminal: the bar redrawn in place, with escapes that clear the line and
// move up; the result overwrites it.
QByteArray terminalBar5(const QByteArray &address, const QByteArray &bar, const QByteArray &figure,
                        const QByteArray &bytes, bool last = false) {
    return "\r\x1b[KWriting at " + address + " [" + bar + "] " + figure + "% " + bytes + " bytes... " +
           (last ? "\n" : "\x1b[F");
}

const QByteArray halfBar = "==============>               ";
const QByteArray fullBar = "==============================";

/// The figure after each line of the output: -1 while there is none.
QList<int> figuresAfterEachLine(const Images &images, const QStringList &lines) {
    FlasherProgress progress(images);
    QList<int> figures;
    for (const QString &line : lines) {
        progress.take(line);
        figures.append(progress.percent().value_or(-1));
    }
    return figures;
}

} // namespace

// How far a step is: the flashing tool's own lines, and the bytes of a download.
class TestStepProgress : public QObject {
    Q_OBJECT

private slots:
    // The figure of "Install Firmware" from the tool's real output, both generations,
    // with every announcement first, each before its image, or none: after each image
    // the share of the flash written so far, 100 once the last image is verified, and
    // never a step back on the way.
    void toolOutput_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("checkpoint"); // the lines after which the figure is looked at
        QTest::addColumn<QList<int>>("expected");   // the figure after each of them (-1: none)

        const QByteArray verified = "Hash of data verified";
        const QList<int> eachImage{21, 26, 36, 100};
        using A = Announcements;

        QTest::newRow("4.x, regions announced first") << run4(A::AllFirst) << verified << eachImage;
        QTest::newRow("4.x, no regions announced") << run4(A::None) << verified << eachImage;
        QTest::newRow("4.x, a region announced before each image")
            << run4(A::EachBeforeItsImage) << verified << eachImage;
        QTest::newRow("4.x, one block an image: each line says 100 %")
            << run4(A::AllFirst, 1) << verified << eachImage;
        QTest::newRow("5.x up to 5.1, regions announced first") << run5(A::AllFirst) << verified << eachImage;
        QTest::newRow("5.x from 5.2, each region announced just before its image")
            << run5(A::EachBeforeItsImage) << verified << eachImage;
        QTest::newRow("5.x, no regions announced") << run5(A::None) << verified << eachImage;

        // Without "Wrote" lines an image ends where the next one's first line is. The
        // 5.x bar of boot_app0 ends at the firmware's address: it is still boot_app0's.
        const QByteArray compressed = "Compressed";
        const QList<int> beforeEachImage{-1, 21, 26, 36};
        QTest::newRow("4.x, only progress lines")
            << without(run4(A::AllFirst), {"Wrote", "Hash"}) << compressed << beforeEachImage;
        QTest::newRow("4.x, only progress lines: the firmware's first, where boot_app0 ends")
            << without(run4(A::AllFirst), {"Wrote", "Hash"}) << QByteArray("Writing at 0x00010000")
            << QList<int>{52}; // (28 + 12) of 76 KiB
        QTest::newRow("5.x, only progress lines")
            << without(run5(A::EachBeforeItsImage), {"Wrote", "Hash"}) << compressed << beforeEachImage;
        QTest::newRow("5.x, no \"Wrote\" lines, verified")
            << without(run5(A::AllFirst), {"Wrote"}) << verified << eachImage;
        QTest::newRow("4.x, only the results: each image counts when written")
            << without(run4(A::AllFirst), {"Writing", "Hash"}) << QByteArray("Wrote") << eachImage;

        // On a terminal: carriage-return updates (4.x), the bar among escapes (5.x).
        QTest::newRow("4.x on a terminal, the last image half written")
            << connected4 + image4(layout[0], 2) + image4(layout[1], 1) + image4(layout[2], 1) +
                   "\rWriting at 0x00010000... (25 %)\rWriting at 0x00014000... (50 %)"
                   "\rWriting at 0x00018000... (75 %)"                // waiting for its line break
            << QByteArray("Writing at 0x00014000") << QList<int>{68}; // (28 + 24) of 76 KiB
        QTest::newRow("5.x on a terminal, the last image written")
            << connected5 + image5(layout[0], 2) + image5(layout[1], 1) + image5(layout[2], 1) +
                   terminalBar5("0x00010000", halfBar, " 50.0", "15000/30000") +
                   terminalBar5("0x0001c000", fullBar, "100.0", "30000/30000", true) +
                   "\x1b[1A\x1b[2K\x1b[1A\x1b[2KWrote 49152 bytes (30000 compressed) at 0x00010000 in 1.2 "
                   "seconds (327.7 kbit/s).\nHash of data verified.\n"
            << verified << eachImage;

        // What the tool may print besides: a lost connection and a retry of the
        // firmware from its start, odd announcements, an address beyond the flash.
        QByteArray retried = connected4 + announcements(layout) + image4(layout[0], 2) +
                             image4(layout[1], 1) + image4(layout[2], 1) +
                             "Compressed 49152 bytes to 30000...\nWriting at 0x00010000... (25 %)\n"
                             "Writing at 0x00013000... (50 %)\n\nLost connection, retrying...\n"
                             "Waiting for the chip to reconnect.\n" +
                             image4(layout[3], 4);
        QTest::newRow("4.x, the firmware retried after a lost connection")
            << retried << verified << eachImage;
        QTest::newRow("4.x, the retry holds the figure where it was")
            << retried << QByteArray("Writing at 0x00010000") << QList<int>{52, 68}; // 40 and 52 of 76 KiB
        QTest::newRow("odd announcements: the whole address space, twice, overlapping")
            << connected4 + "Flash will be erased from 0x00000000 to 0xffffffffffffffff...\n" +
                   announcements(layout) + announcements(layout) +
                   "Flash will be erased from 0x00003000 to 0x00009fff...\n" + run4(A::None)
            << verified << eachImage;
        QTest::newRow("a progress line beyond the images changes nothing")
            << connected4 + image4(layout[0], 2) + "Writing at 0xffffffff... (50 %)\n" + image4(layout[1], 1)
            << verified << QList<int>{21, 26};

        // No progress
        QTest::newRow("no progress line yet")
            << connected4 + announcements(layout) << QByteArray("Auto-detected") << QList<int>{-1};
        QTest::newRow("a percentage inside other text")
            << QByteArray("Sketch uses 180565 bytes (13%) of program storage space.\n"
                          "Flash usage: (13 %) of 4MB, see the partition table\n")
            << QByteArray("Flash usage") << QList<int>{-1};
        QTest::newRow("a figure above 100 %")
            << QByteArray("Writing at 0x00010000... (250 %)\n") << QByteArray("Writing") << QList<int>{-1};
    }

    void toolOutput() {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, checkpoint);
        QFETCH(QList<int>, expected);

        const QStringList lines = linesOf(output);
        const QList<int> figures = figuresAfterEachLine(imagesOf(layout), lines);
        QList<int> atCheckpoints;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(figures[i] >= -1 && figures[i] <= 100, qPrintable(lines[i]));
            if (i > 0)
                QVERIFY2(figures[i] >= figures[i - 1],
                         qPrintable(QStringLiteral("%1 % after \"%2\", %3 % before it")
                                        .arg(figures[i])
                                        .arg(lines[i])
                                        .arg(figures[i - 1])));
            if (lines[i].trimmed().startsWith(QString::fromLatin1(checkpoint)))
                atCheckpoints.append(figures[i]);
        }
        QCOMPARE(atCheckpoints, expected);
    }

    // A run without images (an erase) shows no figure, whatever the tool prints.
    void noImagesNoFigure() {
        FlasherProgress progress;
        for (const QString &line : linesOf(run4(Announcements::AllFirst)))
            QVERIFY(!progress.take(line));
        QCOMPARE(progress.percent(), std::nullopt);
    }

    // take() says when the figure moved, so that only changes are passed on.
    void toolProgressTellsOfChangesOnly() {
        FlasherProgress progress({{0x10000, 0x10000}});
        QVERIFY(!progress.take(QStringLiteral("Flash will be erased from 0x00010000 to 0x0001ffff...")));
        QVERIFY(progress.take(QStringLiteral("Writing at 0x00010000... (42 %)")));
        QCOMPARE(progress.percent(), std::optional<int>(42));
        QVERIFY(!progress.take(QStringLiteral("Writing at 0x00014000... (42 %)")));
        QVERIFY(progress.take(QStringLiteral("Wrote 65536 bytes at 0x00010000 in 1.0 seconds (524.3 kbit/s)...")));
        QCOMPARE(progress.percent(), std::optional<int>(100));
        QVERIFY(!progress.take(QStringLiteral("Hash of data verified.")));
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
