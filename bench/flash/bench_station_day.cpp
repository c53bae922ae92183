// A day at the station: whole runs of the "Flash" page one after another in the same
// window, as a technician makes them (start pressed, the files and the stand-in tool
// fetched from a loopback HTTPS server, the tool run), and per block of 50 runs: the
// time per run, the process's own memory, its heap, its open file handles and threads.
// Time, handles and threads should stay flat. The console keeps every line until
// "Clear", so memory grows by design: after the last run the console is cleared and
// what that frees, per line, is the cost of a kept line; then 50 more runs, each after a
// "Clear", show what a run leaves apart from its lines; the growth neither explains is
// reported beside them.
//
// Usage: bench_station_day [RUNS]  (default 500; TESSARO_BENCH_STATION_RUNS sets it too,
// for a quick try with fewer).
#include "OperationRun.h"
#include "BenchMeasures.h"
#include "BenchReport.h"
#include "CommandLog.h"
#include "FlashPageWindow.h"
#include "PlatformDescription.h"
#include "ProgramStart.h"
#include "ServedRun.h"
#include "StartPress.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TessaroPlugin)

using namespace BenchMeasures;

namespace {

constexpr int runsPerBlock = 50;
// What the stand-in tool plays: the line "Install Firmware" completes on, then its end.
const QByteArray toolScript = "out Hash of data verified.\n";

int runsAsked(const QStringList &arguments) {
    bool ok = false;
    int runs = arguments.value(1).toInt(&ok);
    if (!ok)
        runs = qEnvironmentVariableIntValue("TESSARO_BENCH_STATION_RUNS", &ok);
    return ok && runs > 0 ? runs : 500;
}

struct Block {
    int lastRun = 0;
    double medianRunMs = 0;
    double privateDirtyMiB = 0;
    double heapMiB = 0;
    int handles = 0;
    int threads = 0;
    qsizetype consoleLines = 0;
};

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    prepareApplication();
    const int runs = runsAsked(app.arguments());

    QTemporaryDir served;
    if (!ServedRun::layOut(served.path(), QStringLiteral(TESSARO_FAKE_FLASHER)))
        return 1;
    ServedRun::PageOnServer setup(served.path());
    if (!setup.ready())
        return 1;
    FlashPageWindow &page = setup.page();
    OperationRun *card = setup.card();
    CommandLog *log = page.store().operationPages()->page(QStringLiteral("flash"))->commandProvider();
    const QString toolName = PlatformDescription::current().flasherFileName();
    if (!ServedRun::writeFile(QDir(page.supportPath()).filePath(toolName) + QStringLiteral(".script"),
                              toolScript))
        return 1;
    settle(1000);

    std::vector<Block> blocks;
    std::vector<double> blockTimes;
    for (int run = 1; run <= runs; ++run) {
        QQuickItem *button =
            StartPress::findVisibleItem(page.window()->contentItem(), QStringLiteral("startButton"));
        if (!button || !button->isEnabled() || !card->startEnabled()) {
            qCritical("run %d: the card does not offer start", run);
            return 1;
        }
        const StartPress::PageRun result = StartPress::pressStart(page, card, button);
        if (result.toPaintedSeconds < 0) {
            qCritical("run %d did not reach \"Complete\"", run);
            return 1;
        }
        blockTimes.push_back(result.toPaintedSeconds * 1000);
        settle(100);
        if (run % runsPerBlock == 0 || run == runs) {
            blocks.push_back({run, median(blockTimes), privateDirtyMiB(), heapInUseMiB(), openFileHandles(),
                              threadCount(), log->lines().size()});
            blockTimes.clear();
        }
    }

    int firstRun = 1;
    for (const Block &block : blocks) {
        const QString runsText = QStringLiteral("runs %1-%2: ").arg(firstRun).arg(block.lastRun);
        reportFigure(runsText + QStringLiteral("press to the frame showing \"Complete\", median"),
                     block.medianRunMs, QStringLiteral("ms"), QStringLiteral("-"), true);
        reportFigure(runsText + QStringLiteral("private dirty memory after"), block.privateDirtyMiB,
                     QStringLiteral("MiB"), QStringLiteral("-"), true);
        reportFigure(runsText + QStringLiteral("heap in use after"), block.heapMiB, QStringLiteral("MiB"),
                     QStringLiteral("-"), true);
        reportFigure(runsText + QStringLiteral("open file handles after"), block.handles,
                     QStringLiteral("count"), QStringLiteral("-"), true);
        reportFigure(runsText + QStringLiteral("threads after"), block.threads, QStringLiteral("count"),
                     QStringLiteral("-"), true);
        reportFigure(runsText + QStringLiteral("console lines kept"), double(block.consoleLines),
                     QStringLiteral("lines"), QStringLiteral("-"), true);
        firstRun = block.lastRun + 1;
    }

    // What a kept line costs: the heap that "Clear" gives back, per line it removed.
    const qsizetype linesKept = log->lines().size();
    handBackFreedHeap();
    settle(500);
    const double heapBeforeClear = heapInUseMiB();
    log->clear();
    settle(1000); // the console's view lets go of its rows
    handBackFreedHeap();
    const double heapAfterClear = heapInUseMiB();
    const double bytesPerLine =
        linesKept > 0 ? (heapBeforeClear - heapAfterClear) * 1048576.0 / double(linesKept) : 0;
    reportFigure(QStringLiteral("heap \"Clear\" gives back, per console line (%1 lines)").arg(linesKept),
                 bytesPerLine, QStringLiteral("bytes"), QStringLiteral("-"), true);

    // Runs that keep no lines (the console cleared before each): what a run itself
    // leaves behind, apart from its lines.
    const double heapBeforeClearedRuns = heapInUseMiB();
    for (int run = 1; run <= runsPerBlock; ++run) {
        log->clear();
        QQuickItem *button =
            StartPress::findVisibleItem(page.window()->contentItem(), QStringLiteral("startButton"));
        if (!button || StartPress::pressStart(page, card, button).toPaintedSeconds < 0) {
            qCritical("a run with the console cleared did not reach \"Complete\"");
            return 1;
        }
        settle(100);
    }
    log->clear();
    settle(1000);
    handBackFreedHeap();
    const double heapPerClearedRunKiB = (heapInUseMiB() - heapBeforeClearedRuns) * 1024.0 / runsPerBlock;
    reportFigure(
        QStringLiteral("heap left per run with the console cleared before each (%1 runs)").arg(runsPerBlock),
        heapPerClearedRunKiB, QStringLiteral("KiB"), QStringLiteral("-"), true);

    const Block &first = blocks.front();
    const Block &last = blocks.back();
    if (blocks.size() > 1) {
        const double timeRatio = last.medianRunMs / first.medianRunMs;
        reportFigure(QStringLiteral("time per run, last block / first block"), timeRatio, QStringLiteral("x"),
                     QStringLiteral("<= 1.1"), timeRatio <= 1.1);
        reportFigure(QStringLiteral("open file handles, last block - first block"),
                     last.handles - first.handles, QStringLiteral("count"), QStringLiteral("0"),
                     last.handles <= first.handles);
        reportFigure(QStringLiteral("threads, last block - first block"), last.threads - first.threads,
                     QStringLiteral("count"), QStringLiteral("0"), last.threads <= first.threads);
        const double heapGrowth = last.heapMiB - first.heapMiB;
        const double linesGrowth = double(last.consoleLines - first.consoleLines);
        reportFigure(QStringLiteral("heap growth after the first block"), heapGrowth, QStringLiteral("MiB"),
                     QStringLiteral("-"), true);
        reportFigure(QStringLiteral("private dirty growth after the first block"),
                     last.privateDirtyMiB - first.privateDirtyMiB, QStringLiteral("MiB"), QStringLiteral("-"),
                     true);
        reportFigure(QStringLiteral("heap growth after the first block not explained by the console's lines"),
                     heapGrowth - linesGrowth * bytesPerLine / 1048576.0, QStringLiteral("MiB"),
                     QStringLiteral("-"), true);
    }
    return 0;
}
