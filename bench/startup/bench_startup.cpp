// Time from process start to the first frame, resident and private memory at that frame,
// and CPU time while idle, for the shipped program and for two minimal windows (bare Qt
// Quick, and the Material style with one Button) started the same way in the same run.
// Runs alternate between the programs so that a noisy neighbour hurts all alike; figures
// are medians.
#include "BenchReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <ctime>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int startsPerProgram = 7;
constexpr int idleSeconds = 10;
// Lets start-up work that follows the first frame (late bindings, port listing) settle.
constexpr int settleMilliseconds = 2000;

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct FirstFrame {
    double startMs = 0;
    double residentMiB = 0;
    // The process's own pages (Private_Dirty): resident memory less what it shares,
    // chiefly the GL driver's code that every GL program maps.
    double privateDirtyMiB = 0;
};

class Launch {
public:
    /// Starts the program; variables in `settings` are set on top of this process's own.
    Launch(const QString &program, const QString &frameFile, const QStringList &arguments = {},
           const QProcessEnvironment &settings = {})
        : m_frameFile(frameFile) {
        QFile::remove(frameFile);
        QFile::remove(swapCountFile());
        QFile::remove(lastFrameFile());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TESSARO_BENCH_PROBE));
        environment.insert(QStringLiteral("TESSARO_BENCH_FIRST_FRAME_FILE"), frameFile);
        environment.insert(QStringLiteral("TESSARO_BENCH_SWAP_COUNT_FILE"), swapCountFile());
        environment.insert(QStringLiteral("TESSARO_BENCH_LAST_FRAME_FILE"), lastFrameFile());
        environment.insert(settings);
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_startedNs = monotonicNs();
        m_process.start();
    }

    ~Launch() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    std::optional<FirstFrame> waitForFirstFrame() {
        const qint64 deadline = monotonicNs() + 60'000'000'000LL;
        while (monotonicNs() < deadline) {
            QFile file(m_frameFile);
            if (file.open(QIODevice::ReadOnly)) {
                const QList<QByteArray> fields = file.readAll().simplified().split(' ');
                if (fields.size() == 3)
                    return FirstFrame{(fields[0].toLongLong() - m_startedNs) / 1e6,
                                      fields[1].toDouble() / 1024.0, fields[2].toDouble() / 1024.0};
            }
            if (m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            QThread::usleep(500);
        }
        return std::nullopt;
    }

    /// Milliseconds from the start to the latest frame so far; -1 before the first.
    double lastFrameMs() const {
        QFile file(lastFrameFile());
        return file.open(QIODevice::ReadOnly) ? (file.readAll().trimmed().toLongLong() - m_startedNs) / 1e6 : -1;
    }

    /// Buffer swaps so far, as the probe last wrote them (at most 100 ms old).
    long swaps() const {
        QFile file(swapCountFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLong() : 0;
    }

    /// User plus system CPU time the process has used so far, in seconds.
    double cpuSeconds() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // The command name may hold spaces; the fields that follow start after its ')'.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble(); // utime, stime
        return ticks / double(sysconf(_SC_CLK_TCK));
    }

private:
    QString swapCountFile() const { return m_frameFile + QStringLiteral(".swaps"); }
    QString lastFrameFile() const { return m_frameFile + QStringLiteral(".last"); }

    QProcess m_process;
    QString m_frameFile;
    qint64 m_startedNs = 0;
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Samples {
    std::vector<double> startMs;
    std::vector<double> residentMiB;
    std::vector<double> privateDirtyMiB;
};

struct IdleCost {
    double cpuSeconds = -1;
    double framesPerSecond = 0;
};

IdleCost idleCost(const QString &program, const QString &frameFile, const QStringList &arguments = {}) {
    Launch launch(program, frameFile, arguments);
    if (!launch.waitForFirstFrame())
        return {};
    QThread::msleep(settleMilliseconds);
    const double before = launch.cpuSeconds();
    const long swapsBefore = launch.swaps();
    QThread::sleep(idleSeconds);
    return {launch.cpuSeconds() - before, double(launch.swaps() - swapsBefore) / idleSeconds};
}

/// Start to the last frame of start-up: the window complete, everything built that
/// is built without input, nothing more to draw. The minimal window's is its first.
void reportCompleteWindow(const QString &program, const QString &minimal, const QString &frameFile) {
    constexpr int starts = 5;
    std::vector<double> programComplete, programFirst, minimalComplete;
    for (int run = 0; run < starts; ++run) {
        for (const QString &path : {program, minimal}) {
            Launch launch(path, frameFile);
            const std::optional<FirstFrame> first = launch.waitForFirstFrame();
            if (!first)
                return;
            QThread::msleep(settleMilliseconds);
            (path == program ? programComplete : minimalComplete).push_back(launch.lastFrameMs());
            if (path == program)
                programFirst.push_back(first->startMs);
        }
    }
    const double complete = median(programComplete);
    const double floor = median(minimalComplete);
    reportFigure(QStringLiteral("start to the window complete (last frame of start-up), program (median of %1)")
                     .arg(starts),
                 complete, QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("start to first frame, program, same runs (median of %1)").arg(starts),
                 median(programFirst), QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("start to the window complete, minimal window, same runs (median of %1)").arg(starts),
                 floor, QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("window complete, program / minimal"), floor > 0 ? complete / floor : 0,
                 QStringLiteral("x"), QStringLiteral("-"), true);
}

/// A first start after install, when the program's cache folder is empty, next to a
/// warm start, alternating. The cache folder is where Qt keeps what it derived at run
/// time (compiled QML, linked shader programs, and what graphical effects generate).
/// The graphics driver's own shader cache is shared by every program of the user; it is
/// kept warm in the first pair of rows and emptied too in the last row.
void reportColdStart(const QString &program, const QString &frameFile) {
    constexpr int pairs = 5;
    QTemporaryDir warmCache;
    QTemporaryDir driverCache;
    auto withCaches = [&](const QString &cache, const QString &driver) {
        QProcessEnvironment settings;
        settings.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        settings.insert(QStringLiteral("MESA_SHADER_CACHE_DIR"), driver);
        return settings;
    };
    // One start fills the warm folders.
    if (!Launch(program, frameFile, {}, withCaches(warmCache.path(), driverCache.path())).waitForFirstFrame())
        return;
    std::vector<double> cold, warm, allCold;
    for (int run = 0; run < pairs; ++run) {
        QTemporaryDir emptyCache;
        QTemporaryDir emptyDriverCache;
        const std::optional<FirstFrame> first =
            Launch(program, frameFile, {}, withCaches(emptyCache.path(), driverCache.path()))
                .waitForFirstFrame();
        const std::optional<FirstFrame> again =
            Launch(program, frameFile, {}, withCaches(warmCache.path(), driverCache.path()))
                .waitForFirstFrame();
        QTemporaryDir emptyAgain;
        const std::optional<FirstFrame> nothingCached =
            Launch(program, frameFile, {}, withCaches(emptyAgain.path(), emptyDriverCache.path()))
                .waitForFirstFrame();
        if (!first || !again || !nothingCached)
            return;
        cold.push_back(first->startMs);
        warm.push_back(again->startMs);
        allCold.push_back(nothingCached->startMs);
    }
    const double ratio = median(cold) / median(warm);
    reportFigure(QStringLiteral("start to first frame, empty cache folder (median of %1)").arg(pairs),
                 median(cold), QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(
        QStringLiteral("start to first frame, warm cache folder, same runs (median of %1)").arg(pairs),
        median(warm), QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("first start / warm start"), ratio, QStringLiteral("x"),
                 QStringLiteral("<= 1.15"), ratio <= 1.15);
    const double allColdRatio = median(allCold) / median(warm);
    reportFigure(QStringLiteral("first start with the driver's shader cache empty too / warm start"),
                 allColdRatio, QStringLiteral("x"), QStringLiteral("-"), true);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString frameFile = scratch.filePath(QStringLiteral("first-frame"));
    const QString program = QStringLiteral(TESSARO_BENCH_PROGRAM);
    const QString minimal = QStringLiteral(TESSARO_BENCH_MINIMAL_WINDOW);

    Samples programSamples;
    Samples minimalSamples;
    Samples controlsSamples;
    struct Contender {
        QString path;
        QStringList arguments;
        Samples *samples;
    };
    const QList<Contender> contenders{{program, {}, &programSamples},
                                      {minimal, {}, &minimalSamples},
                                      {minimal, {QStringLiteral("--controls")}, &controlsSamples}};
    for (int run = 0; run < startsPerProgram; ++run) {
        for (const auto &[path, arguments, samples] : contenders) {
            Launch launch(path, frameFile, arguments);
            const std::optional<FirstFrame> frame = launch.waitForFirstFrame();
            if (!frame) {
                qCritical("no first frame from %s (is a display with OpenGL there?)", qPrintable(path));
                return 1;
            }
            samples->startMs.push_back(frame->startMs);
            samples->residentMiB.push_back(frame->residentMiB);
            samples->privateDirtyMiB.push_back(frame->privateDirtyMiB);
        }
    }

    const double programStart = median(programSamples.startMs);
    const double minimalStart = median(minimalSamples.startMs);
    const double startRatio = programStart / minimalStart;
    reportFigure(QStringLiteral("start to first frame, program (median of %1)").arg(startsPerProgram),
                 programStart, QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("start to first frame, minimal window (median of %1)").arg(startsPerProgram),
                 minimalStart, QStringLiteral("ms"), QStringLiteral("-"), true);
    // The bare window is the toolkit's floor, shown without a goal; the floor of the
    // program's look is the Material window.
    reportFigure(QStringLiteral("start to first frame, program / minimal"), startRatio, QStringLiteral("x"),
                 QStringLiteral("-"), true);
    const double controlsStart = median(controlsSamples.startMs);
    reportFigure(
        QStringLiteral("start to first frame, minimal Material window with one Button (median of %1)")
            .arg(startsPerProgram),
        controlsStart, QStringLiteral("ms"), QStringLiteral("-"), true);
    const double lookRatio = programStart / controlsStart;
    reportFigure(QStringLiteral("start to first frame, program / minimal Material window"), lookRatio,
                 QStringLiteral("x"), QStringLiteral("<= 1.05"), lookRatio <= 1.05);

    const double programResident = median(programSamples.residentMiB);
    const double minimalResident = median(minimalSamples.residentMiB);
    const double residentRatio = programResident / minimalResident;
    reportFigure(QStringLiteral("resident memory at first frame, program"), programResident,
                 QStringLiteral("MiB"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("resident memory at first frame, minimal window"), minimalResident,
                 QStringLiteral("MiB"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("resident memory, program / minimal"), residentRatio, QStringLiteral("x"),
                 QStringLiteral("-"), true);
    const double controlsResident = median(controlsSamples.residentMiB);
    reportFigure(QStringLiteral("resident memory at first frame, minimal Material window"), controlsResident,
                 QStringLiteral("MiB"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("resident memory, program / minimal Material window"),
                 programResident / controlsResident, QStringLiteral("x"), QStringLiteral("-"), true);
    const double programOwn = median(programSamples.privateDirtyMiB);
    const double controlsOwn = median(controlsSamples.privateDirtyMiB);
    reportFigure(QStringLiteral("private dirty memory at first frame, program"), programOwn, QStringLiteral("MiB"),
                 QStringLiteral("-"), true);
    reportFigure(QStringLiteral("private dirty memory at first frame, minimal Material window"), controlsOwn,
                 QStringLiteral("MiB"), QStringLiteral("-"), true);
    const double ownRatio = programOwn / controlsOwn;
    reportFigure(QStringLiteral("private dirty memory, program / minimal Material window"), ownRatio,
                 QStringLiteral("x"), QStringLiteral("<= 1.1"), ownRatio <= 1.1);
    reportCompleteWindow(program, minimal, frameFile);

    const double programIdle = idleCost(program, frameFile).cpuSeconds;
    const double minimalIdle = idleCost(minimal, frameFile).cpuSeconds;
    reportFigure(QStringLiteral("CPU over %1 s idle on the Flash page, program").arg(idleSeconds),
                 programIdle, QStringLiteral("s"), QStringLiteral("< 0.1"),
                 programIdle >= 0 && programIdle < 0.1);
    reportFigure(QStringLiteral("CPU over %1 s idle, minimal window").arg(idleSeconds), minimalIdle,
                 QStringLiteral("s"), QStringLiteral("-"), true);
    reportColdStart(program, frameFile);

    // What drawing one running busy indicator costs on this machine's renderer, next to
    // the figure of a run that waits (bench_run_cpu). A ceiling, not a floor: Material's
    // indicator turns by an animator on the render thread, which draws as fast as swaps
    // return and which no hold of update requests on the GUI thread reaches (the
    // program's pacer works there, and its ring steps eight times a second instead).
    const IdleCost minimalBusy = idleCost(minimal, frameFile, {QStringLiteral("--busy")});
    reportFigure(
        QStringLiteral("CPU over %1 s, minimal window with a running busy indicator, unpaced (a ceiling)")
            .arg(idleSeconds),
        minimalBusy.cpuSeconds, QStringLiteral("s"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("frames drawn per second, minimal window with a running busy indicator, unpaced"),
                 minimalBusy.framesPerSecond, QStringLiteral("frames/s"), QStringLiteral("-"), true);
    return 0;
}
