// How long a line the flashing tool writes takes to be in the "Flash" page's log,
// next to how long the same tool's line takes to cross a plain pipe into a reader that
// does nothing else (the floor: the same one pipe the program reads), in the same run.
// The tool (bench_stamped_lines, served in the flashing tool's place) stamps each line
// with CLOCK_MONOTONIC as it writes it; the page's side is a whole run started by the
// page's action card in the real window: the downloads, then "Install Firmware"
// (process runner, line collector, publishing) with the running step's busy indicator
// turning. A line counts as there when the log announces its new value.
// Rounds alternate between the two; figures are medians over the rounds.
#include "OperationRun.h"
#include "BenchMeasures.h"
#include "BenchReport.h"
#include "FlashPageWindow.h"
#include "ProgramStart.h"
#include "ServedRun.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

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

/// The tool writes into a pipe that this process reads at once, blocked on it: one
/// process and one pipe, as the program has, with nothing else to do.
Latencies throughAPipe() {
    Latencies result;
    int ends[2];
    if (pipe(ends) != 0)
        return result;
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return result;
    }
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        execl(TESSARO_BENCH_STAMPED_LINES, TESSARO_BENCH_STAMPED_LINES, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    FILE *lines = fdopen(ends[0], "r");
    char line[256];
    while (lines && std::fgets(line, sizeof line, lines)) {
        const qint64 now = monotonicNs();
        const qint64 stamp = std::strtoll(line, nullptr, 10);
        if (stamp > 0)
            result.ms.push_back((now - stamp) / 1e6);
    }
    if (lines)
        std::fclose(lines);
    else
        close(ends[0]);
    waitpid(child, nullptr, 0);
    return result;
}

/// Whether a busy indicator is shown under the item now. Rows sit in loaders and
/// repeaters, so the indicator is looked for along the visual tree.
bool indicatorShown(const QQuickItem *item) {
    if (item->objectName() == QLatin1String("busyRing"))
        return item->isVisible();
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [](const QQuickItem *child) { return indicatorShown(child); });
}

struct PageRun {
    Latencies latencies;
    double framesPerSecond = 0; // while the tool's lines came
    bool indicatorTurned = false;
};

/// One whole run by the card; the latencies are those of the tool's stamped lines.
PageRun throughThePage(FlashPageWindow &page, OperationRun *card) {
    PageRun result;
    CommandLog *log = page.store().operationPages()->page(QStringLiteral("flash"))->commandProvider();
    log->clear();
    qint64 firstNs = 0;
    qint64 lastNs = 0;
    std::atomic<int> frames = 0;
    int framesAtFirst = 0;
    int framesAtLast = 0;
    const QMetaObject::Connection counting = QObject::connect(
        page.window(), &QQuickWindow::frameSwapped, page.window(), [&] { ++frames; }, Qt::DirectConnection);
    // The log takes what one read of the pipe brought as one new value: every stamped
    // line since the last value counts.
    qsizetype seen = 0;
    const QMetaObject::Connection watching = QObject::connect(log, &CommandLog::changed, log, [&] {
        const qint64 now = monotonicNs();
        const QStringList lines = log->lines();
        bool stamped = false;
        for (qsizetype i = std::min(seen, lines.size()); i < lines.size(); ++i) {
            const qint64 stamp = stampOf(lines.at(i));
            if (stamp <= 0)
                continue;
            result.latencies.ms.push_back((now - stamp) / 1e6);
            stamped = true;
        }
        seen = lines.size();
        if (!stamped)
            return;
        if (!firstNs) {
            firstNs = now;
            framesAtFirst = frames;
            result.indicatorTurned = indicatorShown(page.window()->contentItem());
        }
        lastNs = now;
        framesAtLast = frames;
    });
    card->start();
    if (!ServedRun::waitFor([&] { return !card->running(); }, 120'000))
        qCritical("the run did not end");
    QObject::disconnect(watching);
    QObject::disconnect(counting);
    if (card->statusFailed())
        qCritical("the run failed: %s", qPrintable(card->statusText()));
    if (lastNs > firstNs)
        result.framesPerSecond = (framesAtLast - framesAtFirst) * 1e9 / double(lastNs - firstNs);
    return result;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    prepareApplication();
    qputenv("TESSARO_BENCH_LINES", QByteArray::number(linesPerRound));

    QTemporaryDir served;
    if (!ServedRun::layOut(served.path(), QStringLiteral(TESSARO_BENCH_STAMPED_LINES)))
        return 1;
    ServedRun::PageOnServer setup(served.path());
    if (!setup.ready())
        return 1;
    FlashPageWindow &page = setup.page();
    OperationRun *card = setup.card();
    settle(1000);

    std::vector<double> pageMedians, pageP99s, pipeMedians, pipeP99s, frameRates;
    for (int round = 0; round < rounds; ++round) {
        if (!card->startEnabled()) {
            qCritical("the card does not offer start");
            return 1;
        }
        const PageRun viaPage = throughThePage(page, card);
        const Latencies viaPipe = throughAPipe();
        if (viaPage.latencies.ms.size() != size_t(linesPerRound) ||
            viaPipe.ms.size() != size_t(linesPerRound)) {
            qCritical("lines lost: page %zu, bare pipe %zu of %d", viaPage.latencies.ms.size(), viaPipe.ms.size(),
                      linesPerRound);
            return 1;
        }
        if (!viaPage.indicatorTurned) {
            qCritical("no busy indicator was shown while the tool's lines came");
            return 1;
        }
        pageMedians.push_back(viaPage.latencies.medianMs());
        pageP99s.push_back(viaPage.latencies.p99Ms());
        frameRates.push_back(viaPage.framesPerSecond);
        pipeMedians.push_back(viaPipe.medianMs());
        pipeP99s.push_back(viaPipe.p99Ms());
        settle(300);
    }

    const double pageMedian = median(pageMedians);
    const double pipeMedian = median(pipeMedians);
    reportFigure(
        QStringLiteral("tool line to the page's log, indicator turning, median (10,000 lines, median of %1)")
            .arg(rounds),
        pageMedian, QStringLiteral("ms"), QStringLiteral("< 1"), pageMedian < 1);
    reportFigure(QStringLiteral("tool line to the page's log, p99"), median(pageP99s), QStringLiteral("ms"),
                 QStringLiteral("-"), true);
    reportFigure(QStringLiteral("frames drawn per second while the lines came (median)"), median(frameRates),
                 QStringLiteral("frames/s"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("tool line through a bare pipe to a blocked reader (the floor), median"),
                 pipeMedian, QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("tool line through a bare pipe to a blocked reader, p99"), median(pipeP99s),
                 QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("line latency, page / bare pipe (medians)"),
                 pipeMedian > 0 ? pageMedian / pipeMedian : 0, QStringLiteral("x"), QStringLiteral("-"), true);
    return 0;
}
