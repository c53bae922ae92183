// Preloaded into a program under measurement: records when its first frame reaches
// the screen and how much memory it holds at that moment, so the shipped program and
// the reference window are measured the same way, unmodified.
//
// The moment is taken right after the first buffer swap returns (GLX or EGL, whichever
// the platform uses) and written, with VmRSS and the process's own memory (Private_Dirty
// of smaps_rollup: what no other process shares, unlike the 50-odd MiB of driver code
// every GL program maps), to the file named by TESSARO_BENCH_FIRST_FRAME_FILE as
// "<CLOCK_MONOTONIC ns> <VmRSS KiB> <Private_Dirty KiB>".
// With TESSARO_BENCH_SWAP_COUNT_FILE set, the number of swaps so far is written there
// as well, at most every 100 ms, so a reader can tell how many frames a span drew.
// With TESSARO_BENCH_LAST_FRAME_FILE set, every swap writes its moment there as
// "<CLOCK_MONOTONIC ns>", so once the window has stopped drawing the file tells when
// its last frame came: the window as it stays, with everything built.
// With TESSARO_BENCH_EXIT_AFTER_FIRST_FRAME set, the process ends right there, so a
// profiler run (callgrind) covers exactly the start-up and nothing after it.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

std::atomic_flag reported = ATOMIC_FLAG_INIT;

/// The value in kB of the first line of `file` that `format` (e.g. "VmRSS: %ld kB") reads.
long procFigureKiB(const char *file, const char *format) {
    long kib = 0;
    if (FILE *status = std::fopen(file, "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, format, &kib) == 1)
                break;
        std::fclose(status);
    }
    return kib;
}

void exitIfAsked() {
    if (std::getenv("TESSARO_BENCH_EXIT_AFTER_FIRST_FRAME"))
        _exit(0);
}

void reportFirstFrame() {
    if (reported.test_and_set())
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char *path = std::getenv("TESSARO_BENCH_FIRST_FRAME_FILE");
    if (!path)
        return exitIfAsked();
    // Written aside and renamed, so the reader never sees half a line.
    const std::string partial = std::string(path) + ".partial";
    if (FILE *out = std::fopen(partial.c_str(), "w")) {
        std::fprintf(out, "%lld %ld %ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                     procFigureKiB("/proc/self/status", "VmRSS: %ld kB"),
                     procFigureKiB("/proc/self/smaps_rollup", "Private_Dirty: %ld kB"));
        std::fclose(out);
        std::rename(partial.c_str(), path);
    }
    exitIfAsked();
}

void countSwap() {
    static const char *path = std::getenv("TESSARO_BENCH_SWAP_COUNT_FILE");
    static std::atomic<long> swaps = 0;
    static std::atomic<long long> lastWrittenNs = 0;
    const long count = ++swaps;
    if (!path)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    if (nowNs - lastWrittenNs < 100'000'000)
        return;
    lastWrittenNs = nowNs;
    const std::string partial = std::string(path) + ".partial";
    if (FILE *out = std::fopen(partial.c_str(), "w")) {
        std::fprintf(out, "%ld\n", count);
        std::fclose(out);
        std::rename(partial.c_str(), path);
    }
}

void noteLastSwap() {
    static const char *path = std::getenv("TESSARO_BENCH_LAST_FRAME_FILE");
    if (!path)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::string partial = std::string(path) + ".partial";
    if (FILE *out = std::fopen(partial.c_str(), "w")) {
        std::fprintf(out, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(out);
        std::rename(partial.c_str(), path);
    }
}

template <typename Function> Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" void glXSwapBuffers(void *display, unsigned long drawable) {
    static const auto real = next<void (*)(void *, unsigned long)>("glXSwapBuffers");
    real(display, drawable);
    reportFirstFrame();
    countSwap();
    noteLastSwap();
}

extern "C" unsigned int eglSwapBuffers(void *display, void *surface) {
    static const auto real = next<unsigned int (*)(void *, void *)>("eglSwapBuffers");
    const unsigned int result = real(display, surface);
    reportFirstFrame();
    countSwap();
    noteLastSwap();
    return result;
}
