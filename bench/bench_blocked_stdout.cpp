// Diagnostics written while standard output is a pipe that nobody reads, beside the
// same writes into a pipe that is read: the longest a single write holds up its caller
// (the GUI thread, for every tool line) and the lines per second. The window stays
// responsive only if a blocked reader costs the caller nothing it would notice.
#include "BenchReport.h"
#include "StandardOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {
constexpr int lineCount = 300000;

struct Figures {
    double linesPerSecond = 0;
    double longestWriteMs = 0;
    quint64 dropped = 0;
};

Figures writeLines(int descriptor) {
    // Not torn down here: a writer held up by a reader that never reads waits for it up
    // to the end of the process, which is no part of the caller's cost.
    auto *out = new StandardOutput(descriptor);
    const QString line = QStringLiteral("Writing at 0x00010000... (%1 %) ").arg(42) + QString(80, QLatin1Char('x'));
    QElapsedTimer total;
    QElapsedTimer one;
    qint64 longest = 0;
    total.start();
    for (int i = 0; i < lineCount; ++i) {
        one.start();
        writeLine(out, line);
        longest = std::max(longest, one.nsecsElapsed());
    }
    const qint64 elapsed = total.nsecsElapsed();
    return {lineCount / (double(elapsed) / 1e9), double(longest) / 1e6, out->droppedLines()};
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);

    int drained[2];
    int blocked[2];
    if (pipe(drained) != 0 || pipe(blocked) != 0)
        return 1;
    std::atomic<bool> reading{true};
    std::thread reader([&] {
        char buffer[65536];
        while (read(drained[0], buffer, sizeof buffer) > 0) {
        }
        reading = false;
    });

    const Figures read = writeLines(drained[1]);
    const Figures unread = writeLines(blocked[1]);

    reportFigure(QStringLiteral("lines/s into a pipe that is read"), read.linesPerSecond, QStringLiteral("lines/s"),
                 QStringLiteral("-"), true);
    reportFigure(QStringLiteral("lines/s into a pipe nobody reads"), unread.linesPerSecond,
                 QStringLiteral("lines/s"), QStringLiteral(">= 0.5x the read pipe"),
                 unread.linesPerSecond >= 0.5 * read.linesPerSecond);
    reportFigure(QStringLiteral("longest single write, pipe read"), read.longestWriteMs, QStringLiteral("ms"),
                 QStringLiteral("<= 5"), read.longestWriteMs <= 5);
    reportFigure(QStringLiteral("longest single write, pipe nobody reads"), unread.longestWriteMs,
                 QStringLiteral("ms"), QStringLiteral("<= 5"), unread.longestWriteMs <= 5);
    reportFigure(QStringLiteral("lines dropped (and counted), pipe nobody reads"), double(unread.dropped),
                 QStringLiteral("lines"), QStringLiteral("> 0"), unread.dropped > 0);
    // The read pipe's writer is left to finish on its own; the process ends here.
    std::fflush(stdout);
    _exit(0);
}
