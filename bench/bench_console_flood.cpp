// A flood of published lines into one page's log while the console shows it in a
// real window: sustained lines per second with a short and with a long log, the
// longest time without a frame during the flood, and peak memory. Each flood
// publishes 50,000 lines, 1,000 per turn of the event loop.
//
// Then one tool line of 10 MiB without a line break (TESSARO_BENCH_LONG_LINE_MIB sets
// another size): how long the tool screen takes to read it in the pipe's 64 KiB pieces,
// and how long the window then takes to draw its next frame (the console lays out the
// new row first).
#include "AdapterProbe.h"
#include "BenchReport.h"
#include "LibSerialPortSource.h"
#include "PlatformDescription.h"
#include "ProgramStart.h"
#include "Services.h"
#include "Settings.h"
#include "StandardOutput.h"
#include "Store.h"
#include "SupportDirectory.h"
#include "ToolScreen.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Keep this a multiple of linesPerTurn. A flood checks its total only between turns, so 50 turns
// publish exactly 50,000 lines, the number the rate is computed from.
constexpr int floodLines = 50'000;
// Lines per turn of the event loop: what one read of a busy child process can bring.
constexpr int linesPerTurn = 1'000;

// Frame times, written from whichever thread renders.
class FrameClock {
public:
    explicit FrameClock(QQuickWindow *window) {
        m_clock.start();
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                // The direct connection runs this in the emitting thread, which under Qt's
                // threaded render loop is not the GUI thread, so the vector shares a lock with
                // longestGap().
                QMutexLocker lock(&m_mutex);
                // The time is read while the lock is held, so the stamps are stored in ascending
                // order, which longestGap() relies on.
                m_frames.push_back(m_clock.nsecsElapsed());
            },
            Qt::DirectConnection);
    }

    qint64 now() const { return m_clock.nsecsElapsed(); }

    /// Longest stretch in [from, to] without a frame, in ms, and the frames in it.
    std::pair<double, int> longestGap(qint64 from, qint64 to) {
        QMutexLocker lock(&m_mutex);
        // Starting at `from` counts the wait for the first frame too. With from 0, to 100 and
        // frames at 30 and 45, the gaps are 30, 15 and 55, so the result is 55 with 2 frames.
        qint64 previous = from;
        qint64 longest = 0;
        int frames = 0;
        for (qint64 frame : m_frames) {
            // Frames are never removed from the vector, so those drawn before this flood are still
            // in it and must be skipped.
            if (frame < from || frame > to)
                continue;
            longest = std::max(longest, frame - previous);
            previous = frame;
            ++frames;
        }
        // The stretch after the last frame counts as well; with no frame at all, this makes the
        // gap the whole interval.
        longest = std::max(longest, to - previous);
        return {longest / 1e6, frames};
    }

    /// ms from `from` to the first frame after it; -1 if none came.
    double firstFrameAfter(qint64 from) {
        QMutexLocker lock(&m_mutex);
        for (qint64 frame : m_frames)
            if (frame > from)
                return (frame - from) / 1e6;
        return -1;
    }

private:
    QElapsedTimer m_clock;
    QMutex m_mutex;
    std::vector<qint64> m_frames;
};

// Waits inside an event loop rather than sleeping, so the window goes on handling events and
// drawing meanwhile.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// From flood() these are the figures of one flood; from repeatedFlood() they are the median rate,
// the worst gap and the sum of the frames.
struct Flood {
    double linesPerSecond;
    double longestGapMs;
    int frames;
};

// Fills the log with startLength lines, lets the window settle, then publishes floodLines lines in
// turns of the event loop and measures the time from the first turn's scheduling to the end of the
// last.
Flood flood(CommandLog *log, int startLength, FrameClock &clock) {
    QStringList earlier;
    earlier.reserve(startLength);
    // The address is padded to eight hex digits: i = 1 gives "Writing at 0x00000400... (1 %)".
    for (int i = 0; i < startLength; ++i)
        earlier << QStringLiteral("Writing at 0x%1... (%2 %)")
                       .arg(i * 1024, 8, 16, QLatin1Char('0'))
                       .arg(i % 100);
    // Done before the clock is read, so building and setting the starting lines does not count
    // towards the rate.
    log->set(earlier);
    settle(500);

    int written = 0;
    QEventLoop loop;
    // Each turn schedules the next with a zero timer instead of looping on, which gives the event
    // loop a chance to handle other work between batches. The captured locals stay alive because
    // loop.exec() returns only after the last turn has called quit().
    std::function<void()> turn = [&] {
        for (int i = 0; i < linesPerTurn; ++i, ++written)
            log->publish(QStringLiteral("Writing at 0x%1... (%2 %)")
                             .arg(written * 1024, 8, 16, QLatin1Char('0'))
                             .arg(written % 100));
        if (written < floodLines)
            QTimer::singleShot(0, turn);
        else
            loop.quit();
    };
    const qint64 start = clock.now();
    QTimer::singleShot(0, turn);
    loop.exec();
    const qint64 end = clock.now();
    const auto [gap, frames] = clock.longestGap(start, end);
    // Nanoseconds become seconds first: 50,000 lines in 0.25 s give 200,000 lines per second.
    return {floodLines / ((end - start) / 1e9), gap, frames};
}

// Median rate and worst gap of a few floods: the machine may be shared.
Flood repeatedFlood(CommandLog *log, int startLength, FrameClock &clock) {
    // Keep this odd, so that the middle of the sorted rates is the median: 90, 120 and 100 sort to
    // 90, 100, 120, and index 1 picks 100.
    constexpr int rounds = 3;
    std::vector<double> rates;
    Flood worst{0, 0, 0};
    for (int i = 0; i < rounds; ++i) {
        const Flood one = flood(log, startLength, clock);
        rates.push_back(one.linesPerSecond);
        worst.longestGapMs = std::max(worst.longestGapMs, one.longestGapMs);
        worst.frames += one.frames;
    }
    std::sort(rates.begin(), rates.end());
    worst.linesPerSecond = rates[rounds / 2];
    return worst;
}

struct LongLine {
    double screenMs;     ///< The tool screen reading the line's bytes.
    double firstFrameMs; ///< From the line's arrival in the log to the window's next frame.
};

LongLine longLine(CommandLog *log, qsizetype bytes, FrameClock &clock) {
    log->clear();
    settle(300);
    const QByteArray output(bytes, 'x');
    constexpr qsizetype pipeRead = 64 * 1024;
    QElapsedTimer screenClock;
    screenClock.start();
    {
        ToolScreen screen(log);
        for (qsizetype at = 0; at < output.size(); at += pipeRead)
            screen.write(QByteArrayView(output).sliced(at, std::min(pipeRead, output.size() - at)));
        screen.write("\n");
    }
    const double screenMs = screenClock.nsecsElapsed() / 1e6;
    // The line is in the log: the console lays out its row before the next frame.
    const qint64 start = clock.now();
    // A window frozen by the layout draws late: wait for the frame, up to 20 minutes.
    for (int waited = 0; clock.firstFrameAfter(start) < 0 && waited < 20 * 60 * 1000; waited += 50)
        settle(50);
    return {screenMs, clock.firstFrameAfter(start)};
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    prepareApplication();

    // Only the log is used; nothing here runs a step or signs in.
    StandardOutput standardOutput;
    LibSerialPortSource portSource;
    const std::unique_ptr<AdapterProbe> adapterProbe = AdapterProbe::system();
    const Settings settings;
    const PlatformDescription platform = PlatformDescription::current();
    const SupportDirectory supportDirectory = SupportDirectory::standard();
    Store store(Services(standardOutput, portSource, *adapterProbe, settings, platform, supportDirectory));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    Store::attach(&engine, &store);

    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Tessaro
        import Tessaro.Run
        Window {
            width: 620
            height: 450
            visible: true
            Console {
                anchors.fill: parent
                commandProvider: Store.operationPages.page("flash").commandProvider
            }
        })",
                      QUrl::fromLocalFile(QStringLiteral("console_flood.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        qCritical() << component.errors();
        return 1;
    }
    FrameClock clock(window);
    settle(500);
    qInfo("platform %s, graphics api %d", qPrintable(QGuiApplication::platformName()),
          int(window->rendererInterface()->graphicsApi()));

    const Flood shortLog = repeatedFlood(store.operationPages()->page(QStringLiteral("flash"))->commandProvider(), 1'000, clock);
    const Flood longLog = repeatedFlood(store.operationPages()->page(QStringLiteral("flash"))->commandProvider(), 100'000, clock);
    const double peak = peakMemoryMiB();

    const double longLineMiB = qEnvironmentVariableIsSet("TESSARO_BENCH_LONG_LINE_MIB")
                                   ? qEnvironmentVariable("TESSARO_BENCH_LONG_LINE_MIB").toDouble()
                                   : 10.0;
    const LongLine longOne = longLine(store.operationPages()->page(QStringLiteral("flash"))->commandProvider(), qsizetype(longLineMiB * 1024 * 1024), clock);

    const double ratio = std::max(shortLog.linesPerSecond, longLog.linesPerSecond) /
                         std::min(shortLog.linesPerSecond, longLog.linesPerSecond);
    reportFigure(QStringLiteral("console flood: lines/s from a 1,000-line log (median of 3)"),
                 shortLog.linesPerSecond, QStringLiteral("lines/s"), QStringLiteral(">= 100000"),
                 shortLog.linesPerSecond >= 100'000);
    reportFigure(QStringLiteral("console flood: lines/s from a 100,000-line log (median of 3)"),
                 longLog.linesPerSecond, QStringLiteral("lines/s"), QStringLiteral(">= 100000"),
                 longLog.linesPerSecond >= 100'000);
    reportFigure(QStringLiteral("console flood: rate ratio short/long log"), ratio, QStringLiteral("x"),
                 QStringLiteral("<= 2"), ratio <= 2);
    reportFigure(QStringLiteral("console flood: longest frame gap, 1,000-line log"), shortLog.longestGapMs,
                 QStringLiteral("ms"), QStringLiteral("<= 100"), shortLog.longestGapMs <= 100);
    reportFigure(QStringLiteral("console flood: longest frame gap, 100,000-line log"), longLog.longestGapMs,
                 QStringLiteral("ms"), QStringLiteral("<= 100"), longLog.longestGapMs <= 100);
    reportFigure(QStringLiteral("console flood: frames during the floods"), shortLog.frames + longLog.frames,
                 QStringLiteral("frames"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("console flood: peak memory (VmHWM)"), peak, QStringLiteral("MiB"),
                 QStringLiteral("-"), true);
    const QString size = QStringLiteral("%1 MiB").arg(longLineMiB);
    reportFigure(QStringLiteral("long line: tool screen reads one %1 line in 64 KiB pieces").arg(size),
                 longOne.screenMs, QStringLiteral("ms"), QStringLiteral("<= 1000"), longOne.screenMs <= 1000);
    reportFigure(QStringLiteral("long line: the window's next frame once a %1 line is in the log").arg(size),
                 longOne.firstFrameMs, QStringLiteral("ms"), QStringLiteral("<= 250"),
                 longOne.firstFrameMs >= 0 && longOne.firstFrameMs <= 250);
    return 0;
}
