#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

class QTimer;

/// Small measuring helpers shared by the Flash-page benchmarks.
namespace BenchMeasures {

/// CLOCK_MONOTONIC in nanoseconds: the same clock in every process of the machine.
qint64 monotonicNs();
/// User plus system CPU time of this whole process (every thread) so far, in seconds.
double processCpuSeconds();
/// The value below which the given fraction of the values lie (0.5: the median).
double percentile(std::vector<double> values, double fraction);
inline double median(std::vector<double> values) {
    return percentile(std::move(values), 0.5);
}
/// Resets this process's peak resident memory to what it holds now; false where the
/// system cannot (then VmHWM keeps the peak of the whole process life).
bool resetPeakMemory();
/// Resident memory now (VmRSS) and the peak since the last reset (VmHWM), in MiB.
double residentMiB();
double peakResidentMiB();
/// The process's own memory now: Private_Dirty of /proc/self/smaps_rollup, in MiB.
double privateDirtyMiB();
/// Heap handed out and not freed now (malloc's arenas and its own mappings), in MiB.
double heapInUseMiB();
/// File descriptors this process has open now.
int openFileHandles();
/// Threads of this process now.
int threadCount();
/// The most heap this process had in use while the sampler was alive, less what was in
/// use when it was made: what a piece of work needs at its peak, whether or not the allocator
/// could serve it from pages that earlier work left resident (which the peak resident
/// memory does not see). Sampled each millisecond from the event loop, so it fits work
/// that runs on this thread's loop.
class HeapPeakSampler {
public:
    HeapPeakSampler();
    ~HeapPeakSampler();
    HeapPeakSampler(const HeapPeakSampler &) = delete;
    HeapPeakSampler &operator=(const HeapPeakSampler &) = delete;
    double peakRiseMiB();

private:
    std::unique_ptr<QTimer> m_timer;
    qint64 m_startBytes;
    qint64 m_peakBytes;
};
/// Hands the heap memory that is free back to the system, so that the next measured
/// piece of work starts on the same footing whatever ran before it.
void handBackFreedHeap();
/// Runs the event loop for this long.
void settle(int milliseconds);

} // namespace BenchMeasures
