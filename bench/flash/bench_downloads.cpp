// "Download Files" fetching four 16 MiB images from a loopback HTTPS server, next to
// curl fetching the same four files from the same server, one after another, in the
// same run, and next to the bare Qt network client fetching them into memory (what any
// Qt program pays, without our step's checks and file writes), and fetching and saving
// them as the step saves them (the client and the disk, without the step's own work).
// Rounds alternate between the four; figures are medians. Each of ours starts with the
// heap that the one before freed handed back to the system: otherwise whichever comes
// after the one that held the most finds its pages ready and pays fewer page faults
// (the bare client was 15 % faster after a step that peaked higher).
//
// The step runs in the real window over the real core. Its memory is measured in a
// round of its own before the timed ones, so that the sampling costs them nothing: the
// heap it had in use at its peak, above what the window held before, and the rise of
// the process's resident memory (the peak is reset just before it; the first step of
// the process is the one that maps fresh pages, later ones reuse what it left).
#include "BenchMeasures.h"
#include "BenchReport.h"
#include "FileServerProcess.h"
#include "FlashPageWindow.h"
#include "ProgramStart.h"
#include "ServedRun.h"
#include "WholeFileWrite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace BenchMeasures;

namespace {

constexpr int rounds = 9;
constexpr qsizetype imageBytes = 16 * 1024 * 1024;
const QStringList serverPaths = {
    QStringLiteral("/firmware.bin"),
    QStringLiteral("/bootloaders/boot_app0.bin"),
    QStringLiteral("/bootloaders/bootloader_dio_40m.bin"),
    QStringLiteral("/bootloaders/partitions.bin"),
};

bool writeImages(const QString &root) {
    for (const QString &path : serverPaths) {
        const QString file = root + path;
        QDir().mkpath(QFileInfo(file).path());
        QByteArray bytes(imageBytes, Qt::Uninitialized);
        // Random, so nothing along the way can make the transfer smaller than it is.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

/// Seconds curl took for the four files, or -1 when it failed.
double curlSeconds(const QString &curl, const FileServerProcess &server, const QString &into) {
    QElapsedTimer timer;
    timer.start();
    if (!server.fetchWithCurl(curl, serverPaths, into))
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

/// Seconds a bare QNetworkAccessManager took to fetch the four files into memory,
/// one after another, or -1 when one failed. With a folder given, each body is also
/// saved there as the step saves it, before the next request: what the client and the
/// disk cost together, without the step's own work.
double bareQtSeconds(const FileServerProcess &server, const QString &saveInto = {}) {
    QNetworkAccessManager network;
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : serverPaths) {
        QNetworkReply *reply =
            network.get(QNetworkRequest(QUrl(QStringLiteral("https://") + server.hostAndPort() + path)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError || body.size() != imageBytes)
            return -1;
        if (!saveInto.isEmpty() &&
            !writeWholeFile(QDir(saveInto).filePath(QFileInfo(path).fileName()), body, false).ok())
            return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    prepareApplication();

    const QString curl = ServedRun::findCurl();
    if (curl.isEmpty())
        return 1;
    QTemporaryDir served;
    QTemporaryDir curlTarget;
    if (!writeImages(served.path())) {
        qCritical("no room for four 16 MiB images");
        return 1;
    }
    ServedRun::PageOnServer setup(served.path());
    if (!setup.ready())
        return 1;
    FileServerProcess &server = setup.server();
    FlashPageWindow &page = setup.page();
    settle(1000);

    std::vector<double> stepSeconds;
    std::vector<double> curlTimes;
    std::vector<double> bareQtTimes;
    std::vector<double> bareQtSavingTimes;
    QTemporaryDir bareQtTarget;

    // Without a reset (no writable /proc/self/clear_refs), the peak is the whole process's.
    const bool peakResettable = resetPeakMemory();
    const double residentBefore = residentMiB();
    double stepHeapPeakMiB = 0;
    {
        HeapPeakSampler heap;
        const std::optional<StepOutcome> outcome = page.runStep(QStringLiteral("Download Files"));
        if (!outcome || !outcome->ok()) {
            qCritical("Download Files failed");
            return 1;
        }
        stepHeapPeakMiB = heap.peakRiseMiB();
    }
    const double stepResidentRiseMiB = peakResidentMiB() - residentBefore;
    settle(200);

    for (int round = 0; round < rounds; ++round) {
        handBackFreedHeap();
        QElapsedTimer timer;
        timer.start();
        const std::optional<StepOutcome> outcome = page.runStep(QStringLiteral("Download Files"));
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!outcome || !outcome->ok()) {
            qCritical("Download Files failed");
            return 1;
        }
        stepSeconds.push_back(seconds);
        settle(200);

        const double curlTime = curlSeconds(curl, server, curlTarget.path());
        if (curlTime < 0) {
            qCritical("curl failed");
            return 1;
        }
        curlTimes.push_back(curlTime);

        handBackFreedHeap();
        const double bareQtTime = bareQtSeconds(server);
        if (bareQtTime < 0) {
            qCritical("the bare Qt client failed");
            return 1;
        }
        bareQtTimes.push_back(bareQtTime);

        handBackFreedHeap();
        const double bareQtSavingTime = bareQtSeconds(server, bareQtTarget.path());
        if (bareQtSavingTime < 0) {
            qCritical("the bare Qt client failed to fetch or save");
            return 1;
        }
        bareQtSavingTimes.push_back(bareQtSavingTime);
    }

    const double totalMiB = serverPaths.size() * imageBytes / 1048576.0;
    const double stepRate = totalMiB / median(stepSeconds);
    const double curlRate = totalMiB / median(curlTimes);
    const double ratio = stepRate / curlRate;
    const double bareQtRate = totalMiB / median(bareQtTimes);
    const double largestMiB = imageBytes / 1048576.0;
    reportFigure(QStringLiteral("Download Files, 4 x 16 MiB over loopback HTTPS (median of %1)").arg(rounds),
                 stepRate, QStringLiteral("MiB/s"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("curl, the same 4 files one after another (median of %1)").arg(rounds),
                 curlRate, QStringLiteral("MiB/s"), QStringLiteral("-"), true);
    reportFigure(
        QStringLiteral("bare Qt network client, the same 4 files into memory (median of %1)").arg(rounds),
        bareQtRate, QStringLiteral("MiB/s"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("Download Files throughput / curl"), ratio, QStringLiteral("x"),
                 QStringLiteral(">= 0.8"), ratio >= 0.8);
    reportFigure(QStringLiteral("bare Qt client throughput / curl"), bareQtRate / curlRate,
                 QStringLiteral("x"), QStringLiteral("-"), true);
    const double bareQtSavingRate = totalMiB / median(bareQtSavingTimes);
    reportFigure(
        QStringLiteral("bare Qt network client, the same 4 files, each saved as the step saves it (median of %1)")
            .arg(rounds),
        bareQtSavingRate, QStringLiteral("MiB/s"), QStringLiteral("-"), true);
    const double toBareQt = stepRate / bareQtRate;
    reportFigure(QStringLiteral("Download Files throughput / bare Qt client"), toBareQt, QStringLiteral("x"),
                 QStringLiteral(">= 0.95"), toBareQt >= 0.95);
    reportFigure(QStringLiteral("Download Files throughput / bare Qt client saving the files"),
                 stepRate / bareQtSavingRate, QStringLiteral("x"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("Download Files: heap in use at its peak, above the window's own"), stepHeapPeakMiB,
                 QStringLiteral("MiB"), QStringLiteral("< %1").arg(3 * largestMiB), stepHeapPeakMiB < 3 * largestMiB);
    if (peakResettable) {
        reportFigure(QStringLiteral("Download Files: rise of peak resident memory, first step of the process"),
                     stepResidentRiseMiB, QStringLiteral("MiB"), QStringLiteral("-"), true);
    } else {
        // The window's own memory is in this figure, so it says nothing about the step.
        reportFigure(QStringLiteral("whole process peak memory, VmHWM (the peak cannot be reset here, "
                                    "so the step's rise is not measured)"),
                     peakResidentMiB(), QStringLiteral("MiB"), QStringLiteral("-"), true);
    }
    return 0;
}
