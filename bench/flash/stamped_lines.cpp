// Plays a flashing tool that prints progress lines, each stamped with the moment it
// was written (CLOCK_MONOTONIC, which is one clock for every process on Linux), so a
// reader can tell how long the line took to reach it. Arguments are ignored (it is
// started in the tool's place). Environment:
//     TESSARO_BENCH_LINES     how many lines (default 10000)
//     TESSARO_BENCH_GAP_US    microseconds from one line to the next (default 200)
// Each line reads "<ns> Writing at 0x........ ... (N %)", written and flushed alone.
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long fromEnvironment(const char *name, long fallback) {
    const char *value = std::getenv(name);
    return value ? std::strtol(value, nullptr, 10) : fallback;
}

long long nanoseconds(const timespec &time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

} // namespace

int main() {
    const long lines = fromEnvironment("TESSARO_BENCH_LINES", 10000);
    const long gapNs = fromEnvironment("TESSARO_BENCH_GAP_US", 200) * 1000;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (long i = 0; i < lines; ++i) {
        // Paced against a fixed schedule, so a late wake-up does not slow the whole run.
        due.tv_nsec += gapNs;
        while (due.tv_nsec >= 1000000000L) {
            due.tv_nsec -= 1000000000L;
            ++due.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld Writing at 0x%08lx... (%ld %%)\n", nanoseconds(now), i * 1024, i % 101);
        std::fflush(stdout);
    }
    std::printf("Hash of data verified.\n");
    return 0;
}
