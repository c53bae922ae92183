#pragma once

#include <QtGlobal>

#include <vector>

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
/// Runs the event loop for this long.
void settle(int milliseconds);

} // namespace BenchMeasures
