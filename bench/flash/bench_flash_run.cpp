// A whole run of the "Flash" page as a technician has it: the start button pressed in
// the real window, "Download Files" and "Download Tools" fetching from a loopback HTTPS
// server, and "Install Firmware" starting a stand-in tool that prints the line the step
// waits for and ends at once. Timed from the press to the status row's "Complete", and
// to the first frame drawn after it.
//
// The floor, in the same run: curl fetching the same five files from the same server
// one after another, then the same stand-in tool run directly and waited for. Rounds
// alternate between the two; figures are medians.
#include "OperationRun.h"
#include "BenchMeasures.h"
#include "BenchReport.h"
#include "CommandLog.h"
#include "FileServerProcess.h"
#include "FlashPageWindow.h"
#include "PlatformDescription.h"
#include "ProgramStart.h"
#include "ServedRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>

Q_IMPORT_QML_PLUGIN(TessaroPlugin)

using namespace BenchMeasures;

namespace {

constexpr int rounds = 9;
// What the stand-in tool plays: the line "Install Firmware" completes on, then its end.
const QByteArray toolScript = "out Hash of data verified.\n";

const QStringList imagePaths = {
    QStringLiteral("/firmware.bin"),
    QStringLiteral("/bootloaders/boot_app0.bin"),
    QStringLiteral("/bootloaders/bootloader_dio_40m.bin"),
    QStringLiteral("/bootloaders/partitions.bin"),
};

QQuickItem *findVisibleItem(QQuickItem *item, const QString &objectName) {
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findVisibleItem(child, objectName))
            return found;
    return nullptr;
}

struct PageRun {
    double toCompleteSeconds = -1;
    double toPaintedSeconds = -1;
};

/// Presses the start button and waits for the run's end and the frame after it.
PageRun pressStart(FlashPageWindow &page, OperationRun *card, QQuickItem *button) {
    PageRun result;
    QQuickWindow *window = page.window();
    QElapsedTimer timer;
    // Read on the render thread as well.
    std::atomic<bool> complete = false;
    const QMetaObject::Connection watching = QObject::connect(card, &OperationRun::changed, card, [&] {
        if (!complete && !card->running() && card->statusText() == QLatin1String("Complete")) {
            complete = true;
            result.toCompleteSeconds = timer.nsecsElapsed() / 1e9;
        }
    });
    // On the render thread. A frame shows "Complete" when its scene was taken over
    // (synchronized, with this thread held) after the run completed; a frame being
    // drawn at that moment does not, so its swap does not count.
    std::atomic<bool> syncedAfterComplete = false;
    std::atomic<qint64> paintedNs = -1;
    const QMetaObject::Connection syncing = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            if (complete)
                syncedAfterComplete = true;
        },
        Qt::DirectConnection);
    const QMetaObject::Connection painting = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            qint64 none = -1;
            if (syncedAfterComplete)
                paintedNs.compare_exchange_strong(none, timer.nsecsElapsed());
        },
        Qt::DirectConnection);
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    timer.start();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
    ServedRun::waitFor([&] { return paintedNs >= 0 || (!card->running() && card->statusFailed()); }, 60'000);
    QObject::disconnect(watching);
    QObject::disconnect(syncing);
    QObject::disconnect(painting);
    if (paintedNs >= 0)
        result.toPaintedSeconds = paintedNs / 1e9;
    if (card->statusFailed())
        qCritical("the run failed: %s", qPrintable(card->statusText()));
    return result;
}

/// Seconds for curl to fetch the five files one after another and the tool to run, or
/// -1 when either failed.
double floorSeconds(const QString &curl, const FileServerProcess &server, const QString &into) {
    const PlatformDescription platform = PlatformDescription::current();
    const QString tool = QDir(into).filePath(platform.flasherFileName());
    QElapsedTimer timer;
    timer.start();
    if (!server.fetchWithCurl(curl, imagePaths + QStringList{platform.flasherServerPath()}, into))
        return -1;
    // curl saves without the execute bit, which the step sets as it saves.
    if (!QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return -1;
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(tool, {QStringLiteral("write_flash"), QStringLiteral("0x10000"), QDir(into).filePath("firmware.bin")});
    if (!run.waitForFinished(60'000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0 ||
        !run.readAllStandardOutput().contains("Hash of data verified"))
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    prepareApplication();

    const QString curl = ServedRun::findCurl();
    QTemporaryDir served;
    QTemporaryDir floorTarget;
    if (curl.isEmpty() || !ServedRun::layOut(served.path(), QStringLiteral(TESSARO_FAKE_FLASHER)))
        return 1;
    ServedRun::PageOnServer setup(served.path());
    if (!setup.ready())
        return 1;
    FileServerProcess &server = setup.server();
    FlashPageWindow &page = setup.page();
    OperationRun *card = setup.card();
    const QString toolName = PlatformDescription::current().flasherFileName();
    if (!ServedRun::writeFile(QDir(page.supportPath()).filePath(toolName) + QStringLiteral(".script"), toolScript) ||
        !ServedRun::writeFile(QDir(floorTarget.path()).filePath(toolName) + QStringLiteral(".script"), toolScript))
        return 1;
    settle(1000);

    std::vector<double> toComplete, toPainted, floors;
    for (int round = 0; round < rounds; ++round) {
        page.store().operationPages()->page(QStringLiteral("flash"))->commandProvider()->clear();
        settle(300);
        QQuickItem *button = findVisibleItem(page.window()->contentItem(), QStringLiteral("startButton"));
        if (!button || !button->isEnabled() || !card->startEnabled()) {
            qCritical("the card does not offer start");
            return 1;
        }
        const PageRun run = pressStart(page, card, button);
        if (run.toCompleteSeconds < 0 || run.toPaintedSeconds < 0) {
            qCritical("the run did not reach \"Complete\"");
            return 1;
        }
        toComplete.push_back(run.toCompleteSeconds);
        toPainted.push_back(run.toPaintedSeconds);
        settle(300);

        const double floor = floorSeconds(curl, server, floorTarget.path());
        if (floor < 0) {
            qCritical("the floor's curl or tool run failed");
            return 1;
        }
        floors.push_back(floor);
    }

    const double completeMs = median(toComplete) * 1000;
    const double paintedMs = median(toPainted) * 1000;
    const double floorMs = median(floors) * 1000;
    reportFigure(QStringLiteral("Flash run, start pressed to \"Complete\" (median of %1)").arg(rounds), completeMs,
                 QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("Flash run, start pressed to the frame showing \"Complete\" (median)"), paintedMs,
                 QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("floor: curl fetching the 5 files one after another, then the tool run directly "
                                "(median of %1)")
                     .arg(rounds),
                 floorMs, QStringLiteral("ms"), QStringLiteral("-"), true);
    const double ratio = floorMs > 0 ? paintedMs / floorMs : 0;
    reportFigure(QStringLiteral("Flash run to the frame showing \"Complete\" / floor"), ratio, QStringLiteral("x"),
                 QStringLiteral("<= 1.2"), ratio <= 1.2);
    return 0;
}
