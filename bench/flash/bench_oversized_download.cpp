// "Download Files" served a 1 GB firmware.bin, once with its length announced in the
// headers and once without: the step must refuse it with its one line, and the
// process must not take the body into memory. The figure is the rise of this
// process's peak resident memory over the step (the peak is reset just before it);
// the server runs in a process of its own, so its buffers do not count.
#include "BenchMeasures.h"
#include "BenchReport.h"
#include "CommandLog.h"
#include "FileDownload.h"
#include "FlashPageWindow.h"
#include "ProgramStart.h"
#include "ServedRun.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>

using namespace BenchMeasures;

namespace {

constexpr int rounds = 3;
constexpr qint64 bodyBytes = qint64(1000) * 1000 * 1000;
constexpr double goalMiB = 200;

struct Refusal {
    bool refused = false;
    double peakRiseMiB = 0;
    double seconds = 0;
};

Refusal refuseOnce(FlashPageWindow &page) {
    page.store().operationPages()->page(QStringLiteral("flash"))->commandProvider()->clear();
    resetPeakMemory();
    const double residentBefore = residentMiB();
    QElapsedTimer timer;
    timer.start();
    const std::optional<StepOutcome> outcome = page.runStep(QStringLiteral("Download Files"));
    Refusal result;
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.peakRiseMiB = peakResidentMiB() - residentBefore;
    const QString line = QStringLiteral("/firmware.bin is larger than ") + FileDownload::maximumFileSizeText();
    result.refused = outcome && !outcome->ok() && outcome->failure().reason == line;
    return result;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    prepareApplication();
    QTemporaryDir served;

    for (const QString mode : {QStringLiteral("announced"), QStringLiteral("unannounced")}) {
        ServedRun::PageOnServer setup(served.path(),
                                      {QStringLiteral("/firmware.bin"), QString::number(bodyBytes), mode});
        if (!setup.ready())
            return 1;
        FlashPageWindow &page = setup.page();
        settle(500);

        std::vector<double> peaks;
        std::vector<double> times;
        bool allRefused = true;
        for (int round = 0; round < rounds; ++round) {
            const Refusal refusal = refuseOnce(page);
            allRefused = allRefused && refusal.refused;
            peaks.push_back(refusal.peakRiseMiB);
            times.push_back(refusal.seconds);
            settle(200);
        }
        const double worstPeak = *std::max_element(peaks.begin(), peaks.end());
        reportFigure(QStringLiteral("1 GB firmware.bin, length %1: refused with its line").arg(mode),
                     allRefused ? 1 : 0, QStringLiteral("yes=1"), QStringLiteral("1"), allRefused);
        reportFigure(QStringLiteral("1 GB firmware.bin, length %1: peak memory rise (worst of %2)")
                         .arg(mode)
                         .arg(rounds),
                     worstPeak, QStringLiteral("MiB"), QStringLiteral("< %1").arg(goalMiB),
                     worstPeak < goalMiB);
        reportFigure(QStringLiteral("1 GB firmware.bin, length %1: time to refusal (median)").arg(mode),
                     median(times), QStringLiteral("s"), QStringLiteral("-"), true);
    }
    return 0;
}
