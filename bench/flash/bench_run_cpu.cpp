// CPU time over 10 s while a run on the "Flash" page waits on a flashing tool that
// prints nothing, next to the same window idle on the same page, in one process.
// Rounds alternate idle and waiting; figures are medians. The window is the program's
// own (its QML, Store and steps) made inside this process, not the shipped program
// started apart: the bench's own code sleeps while it measures, and the servers run
// in a process of their own, so the process's CPU is the window's.
//
// The run is the real one, started by the page's action card: "Download Files" and
// "Download Tools" fetch small images and the stand-in tool from a loopback server,
// then "Install Firmware" starts the tool, which sleeps. After the measurement the
// tool is ended, the run fails, and the card is at rest again for the next round.
#include "OperationRun.h"
#include "BenchMeasures.h"
#include "BenchReport.h"
#include "FlashPageWindow.h"
#include "ProgramStart.h"
#include "ServedRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <csignal>

using namespace BenchMeasures;
using ServedRun::waitFor;
using ServedRun::writeFile;

namespace {

const int rounds = qEnvironmentVariableIntValue("TESSARO_BENCH_ROUNDS") > 0
                       ? qEnvironmentVariableIntValue("TESSARO_BENCH_ROUNDS")
                       : 5;
constexpr int measureMs = 10'000;

/// Process ids of this process's children whose command name is the given one.
QList<pid_t> childrenNamed(const QByteArray &name) {
    QList<pid_t> found;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().simplified().split(' ')) {
            QFile command(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
            if (!pid.isEmpty() && command.open(QIODevice::ReadOnly) && command.readAll().trimmed() == name)
                found.append(pid_t(pid.toInt()));
        }
    }
    return found;
}

struct Cost {
    double cpuSeconds;
    double framesPerSecond;
};

Cost costOver(QQuickWindow *window, int milliseconds) {
    std::atomic<int> frames = 0;
    const QMetaObject::Connection counting = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&] { ++frames; }, Qt::DirectConnection);
    const double before = processCpuSeconds();
    settle(milliseconds);
    const double cpu = processCpuSeconds() - before;
    QObject::disconnect(counting);
    return {cpu, frames * 1000.0 / milliseconds};
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    prepareApplication();

    QTemporaryDir served;
    if (!ServedRun::layOut(served.path(), QStringLiteral(TESSARO_FAKE_FLASHER)))
        return 1;
    ServedRun::PageOnServer setup(served.path());
    if (!setup.ready())
        return 1;
    FlashPageWindow &page = setup.page();
    OperationRun *card = setup.card();
    // The downloaded tool plays this script: silence.
    const QString tool = QDir(page.supportPath()).filePath(PlatformDescription::current().flasherFileName());
    if (!writeFile(tool + QStringLiteral(".script"), "sleep 15000\n"))
        return 1;
    settle(2000);

    std::vector<double> idle;
    std::vector<double> waiting;
    std::vector<double> waitingFrameRate;
    for (int round = 0; round < rounds; ++round) {
        idle.push_back(costOver(page.window(), measureMs).cpuSeconds);

        if (!card->startEnabled()) {
            qCritical("the card does not offer start");
            return 1;
        }
        card->start();
        const QByteArray toolName = QFileInfo(tool).fileName().left(15).toLocal8Bit();
        if (!waitFor([&] { return !childrenNamed(toolName).isEmpty(); }, 30'000)) {
            qCritical("the tool did not start; the card says: %s", qPrintable(card->statusText()));
            return 1;
        }
        settle(500); // the step's start-up settles: the measure is of the waiting
        const Cost cost = costOver(page.window(), measureMs);
        waiting.push_back(cost.cpuSeconds);
        waitingFrameRate.push_back(cost.framesPerSecond);
        if (childrenNamed(toolName).isEmpty()) {
            qCritical("the tool ended before the measurement did");
            return 1;
        }
        for (pid_t pid : childrenNamed(toolName))
            kill(pid, SIGKILL);
        if (!waitFor([&] { return !card->running(); }, 30'000)) {
            qCritical("the run did not end after its tool was ended");
            return 1;
        }
        settle(2000);
    }

    const double idleCpu = median(idle);
    const double waitingCpu = median(waiting);
    reportFigure(
        QStringLiteral("CPU over 10 s idle on the Flash page, same window (median of %1)").arg(rounds),
        idleCpu, QStringLiteral("s"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("CPU over 10 s, run waiting on a silent tool, window in the bench process "
                                "(median of %1)")
                     .arg(rounds),
                 waitingCpu, QStringLiteral("s"), QStringLiteral("<= 1.5"), waitingCpu <= 1.5);
    const double worstCpu = *std::max_element(waiting.begin(), waiting.end());
    reportFigure(QStringLiteral("CPU over 10 s, run waiting on a silent tool, window in the bench process "
                                "(worst of %1)")
                     .arg(rounds),
                 worstCpu,
                 QStringLiteral("s"), QStringLiteral("<= 1.5"), worstCpu <= 1.5);
    const double frameRate = median(waitingFrameRate);
    reportFigure(QStringLiteral("frames drawn per second while waiting (median)"), frameRate,
                 QStringLiteral("frames/s"), QStringLiteral("<= 60"), frameRate <= 60);
    // What one frame costs, which holds better than the totals when other work
    // competes for the cores and frames come late.
    std::vector<double> perFrame;
    for (size_t i = 0; i < waiting.size(); ++i)
        if (waitingFrameRate[i] > 0)
            perFrame.push_back(waiting[i] * 1000 / (waitingFrameRate[i] * measureMs / 1000.0));
    reportFigure(QStringLiteral("CPU per frame drawn while waiting (median)"), median(perFrame),
                 QStringLiteral("ms"), QStringLiteral("-"), true);
    // The idle page costs next to nothing (a few ten-thousandths of a second), so a
    // ratio to it says nothing; the difference is what the wait itself adds.
    reportFigure(QStringLiteral("CPU over 10 s that the wait adds to the idle page (median waiting - median idle)"),
                 waitingCpu - idleCpu, QStringLiteral("s"), QStringLiteral("-"), true);
    return 0;
}
