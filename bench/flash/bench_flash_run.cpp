// A whole run of the "Flash" page as a technician has it: the start button pressed in
// the real window, "Download Files" and "Download Tools" fetching from a loopback HTTPS
// server, and "Install Firmware" starting a stand-in tool that prints the line the step
// waits for and ends at once. Timed from the press to the status row's "Complete", and
// to the first frame drawn after it.
//
// The floor, in the same run: curl fetching the same five files from the same server
// one after another, then the same stand-in tool run directly and waited for. Rounds
// alternate between the two; figures are medians. The window is the program's own (its
// QML, Store and steps) made inside this process rather than the shipped program
// started apart, so that the press and the frame can be timed from here; the server,
// curl and the tool are processes of their own.
#include "OperationRun.h"
#include "BenchMeasures.h"
#include "BenchReport.h"
#include "CommandLog.h"
#include "FileServerProcess.h"
#include "FlashPageWindow.h"
#include "PlatformDescription.h"
#include "ProgramStart.h"
#include "ServedRun.h"
#include "StartPress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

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
        QQuickItem *button = StartPress::findVisibleItem(page.window()->contentItem(), QStringLiteral("startButton"));
        if (!button || !button->isEnabled() || !card->startEnabled()) {
            qCritical("the card does not offer start");
            return 1;
        }
        const StartPress::PageRun run = StartPress::pressStart(page, card, button);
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
    reportFigure(QStringLiteral("Flash run in the program's window (in the bench process), start pressed to "
                                "\"Complete\" (median of %1)")
                     .arg(rounds),
                 completeMs,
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
