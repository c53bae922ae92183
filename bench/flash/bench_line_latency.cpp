// How long a line the flashing tool writes takes to be in the "Flash" page's log,
// next to how long the same tool's line takes to cross a plain pipe read by `cat`,
// in the same run. The tool (bench_stamped_lines, in the stand-in's place) stamps
// each line with CLOCK_MONOTONIC as it writes it; the page's side is the real
// "Install Firmware" step in the real window (process runner, line collector,
// publishing), and a line counts as there when the log announces its new value.
// Rounds alternate between the two; figures are medians over the rounds.
#include "BenchMeasures.h"
#include "BenchReport.h"
#include "FlashPageWindow.h"
#include "ProgramStart.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(TessaroPlugin)

using namespace BenchMeasures;

namespace {

constexpr int rounds = 3;
constexpr int linesPerRound = 10'000;

/// The stamp a tool line starts with, in ns; 0 for a line without one.
qint64 stampOf(const QString &line) {
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    return space > 0 ? QStringView(line).left(space).toLongLong() : 0;
}

struct Latencies {
    std::vector<double> ms;
    double medianMs() const { return median(ms); }
    double p99Ms() const { return percentile(ms, 0.99); }
};

/// The tool writes into a pipe that `cat` reads; this process reads what cat passes on.
Latencies throughCat() {
    Latencies result;
    const QByteArray command = "'" + QByteArray(TESSARO_BENCH_STAMPED_LINES) + "' | cat";
    FILE *pipe = popen(command.constData(), "r");
    if (!pipe)
        return result;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        const qint64 now = monotonicNs();
        const qint64 stamp = std::strtoll(line, nullptr, 10);
        if (stamp > 0)
            result.ms.push_back((now - stamp) / 1e6);
    }
    pclose(pipe);
    return result;
}

Latencies throughThePage(FlashPageWindow &page) {
    Latencies result;
    CommandLog *log = page.store().commandFlashProvider();
    log->clear();
    const QMetaObject::Connection watching = QObject::connect(log, &CommandLog::changed, log, [&] {
        const qint64 now = monotonicNs();
        const QStringList lines = log->lines();
        if (const qint64 stamp = lines.isEmpty() ? 0 : stampOf(lines.constLast()); stamp > 0)
            result.ms.push_back((now - stamp) / 1e6);
    });
    const std::optional<StepOutcome> outcome = page.runStep(QStringLiteral("Install Firmware"));
    QObject::disconnect(watching);
    if (!outcome || !outcome->succeeded())
        qCritical("Install Firmware did not succeed");
    return result;
}

bool installTool(const QString &supportPath) {
    const QString tool = QDir(supportPath).filePath(PlatformDescription::current().flasherFileName());
    if (!QFile::copy(QStringLiteral(TESSARO_BENCH_STAMPED_LINES), tool))
        return false;
    // The step checks that the images it names are there before it writes them.
    for (const char *image : {"firmware.bin", "boot_app0.bin", "bootloader_dio_40m.bin", "partitions.bin"}) {
        QFile file(QDir(supportPath).filePath(QString::fromLatin1(image)));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    prepareApplication();
    qputenv("TESSARO_BENCH_LINES", QByteArray::number(linesPerRound));

    FlashPageWindow page;
    if (!page.loaded() || !installTool(page.supportPath()))
        return 1;
    settle(1000);

    std::vector<double> pageMedians, pageP99s, catMedians, catP99s;
    size_t pageLines = 0;
    for (int round = 0; round < rounds; ++round) {
        const Latencies viaPage = throughThePage(page);
        const Latencies viaCat = throughCat();
        if (viaPage.ms.size() != size_t(linesPerRound) || viaCat.ms.size() != size_t(linesPerRound)) {
            qCritical("lines lost: page %zu, cat %zu of %d", viaPage.ms.size(), viaCat.ms.size(),
                      linesPerRound);
            return 1;
        }
        pageLines += viaPage.ms.size();
        pageMedians.push_back(viaPage.medianMs());
        pageP99s.push_back(viaPage.p99Ms());
        catMedians.push_back(viaCat.medianMs());
        catP99s.push_back(viaCat.p99Ms());
        settle(300);
    }

    const double pageMedian = median(pageMedians);
    const double catMedian = median(catMedians);
    reportFigure(
        QStringLiteral("tool line to the page's log, median (10,000 lines, median of %1)").arg(rounds),
        pageMedian, QStringLiteral("ms"), QStringLiteral("< 1"), pageMedian < 1);
    reportFigure(QStringLiteral("tool line to the page's log, p99"), median(pageP99s), QStringLiteral("ms"),
                 QStringLiteral("-"), true);
    reportFigure(QStringLiteral("tool line through a pipe read by cat, median"), catMedian,
                 QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("tool line through a pipe read by cat, p99"), median(catP99s),
                 QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("line latency, page / cat (medians)"),
                 catMedian > 0 ? pageMedian / catMedian : 0, QStringLiteral("x"), QStringLiteral("-"), true);
    return 0;
}
