/*
 * Reads this process's own time, memory, descriptor and thread figures from Linux: the clocks
 * through system calls, heap use from glibc's allocator, the rest from /proc/self. The /proc
 * memory figures come in kB and are divided by 1024 on the way out. A field that cannot be read
 * gives 0 and not an error, so a zero may mean "unknown". The heap sampler and settle depend on a
 * running Qt event loop; the other helpers can be called without one.
 */
#include "BenchMeasures.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <malloc.h>
#include <sys/resource.h>

namespace BenchMeasures {

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: the smallest value with at least this fraction of the values at or below it.
    const size_t rank = size_t(std::ceil(fraction * double(values.size())));
    // The lower bound keeps a fraction of 0 from giving rank 0 and an index before the first
    // element.
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

bool resetPeakMemory() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

namespace {
/// The first number after "FIELD:" in a /proc file (kB for the memory fields); 0 without it.
double procFieldValue(const QString &path, const char *field) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The field name goes into the pattern unescaped, so it must hold no regular expression
    // characters. "VmHWM:   20480 kB" captures 20480, which statusMiB turns into 20.
    const QRegularExpression pattern(QString::fromLatin1(field) + QStringLiteral(":\\s*(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

double statusMiB(const char *field) {
    return procFieldValue(QStringLiteral("/proc/self/status"), field) / 1024.0;
}
} // namespace

double residentMiB() {
    return statusMiB("VmRSS");
}

double privateDirtyMiB() {
    return procFieldValue(QStringLiteral("/proc/self/smaps_rollup"), "Private_Dirty") / 1024.0;
}

int openFileHandles() {
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed for descriptors of pipes and sockets: their links point to no real
    // path, and QDir would leave them out.
    return int(descriptors.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

int threadCount() {
    return int(procFieldValue(QStringLiteral("/proc/self/status"), "Threads"));
}

double peakResidentMiB() {
    return statusMiB("VmHWM");
}

namespace {
qint64 heapInUseBytes() {
    const struct mallinfo2 info = mallinfo2();
    // Chunks handed out from the arenas, and the large blocks mapped on their own.
    return qint64(info.uordblks + info.hblkhd);
}
} // namespace

double heapInUseMiB() {
    return double(heapInUseBytes()) / 1048576.0;
}

// The initialisers run in the order the members are declared: the timer is allocated before the
// baseline is read, so its own memory does not count as a rise.
HeapPeakSampler::HeapPeakSampler()
    : m_timer(std::make_unique<QTimer>()), m_startBytes(heapInUseBytes()), m_peakBytes(m_startBytes) {
    m_timer->setInterval(1);
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout,
                     [this] { m_peakBytes = std::max(m_peakBytes, heapInUseBytes()); });
    m_timer->start();
}

// Defined here, where QTimer is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
HeapPeakSampler::~HeapPeakSampler() = default;

double HeapPeakSampler::peakRiseMiB() {
    // One last sample, so that memory in use now counts even if the loop had no turn since the
    // last tick. The peak starts at the baseline and only grows, so the rise is never negative.
    m_peakBytes = std::max(m_peakBytes, heapInUseBytes());
    return double(m_peakBytes - m_startBytes) / 1048576.0;
}

void handBackFreedHeap() {
    malloc_trim(0);
}

void settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace BenchMeasures
