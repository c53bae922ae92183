#include "StopSignals.h"

#include <QSocketNotifier>
#include <QWindow>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array stopSignalNumbers{SIGTERM, SIGINT, SIGHUP};

// A signal handler may do next to nothing; it writes the signal's number into a pipe
// whose other end the event loop watches (the "self-pipe").
int pipeEnds[2] = {-1, -1};
std::array<struct sigaction, stopSignalNumbers.size()> earlierActions;
std::array<bool, stopSignalNumbers.size()> installed{};

void onStopSignal(int number) {
    const int savedErrno = errno;
    const char byte = char(number);
    // Non-blocking: with the pipe full, enough requests are already waiting.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

bool openPipe() {
    if (::pipe(pipeEnds) != 0)
        return false;
    for (int end : pipeEnds) {
        // Neither end reaches a child: the tool must not hold the program's pipe.
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

} // namespace

StopSignals::StopSignals(QObject *parent)
    : QObject(parent) {
    Q_ASSERT(pipeEnds[0] < 0);
    if (!openPipe()) {
        qWarning("Could not watch for stop signals: %s", strerror(errno));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StopSignals::readArrived);

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Calls that the signal interrupts go on, as they would without a handler.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < stopSignalNumbers.size(); ++i) {
        struct sigaction earlier {};
        ::sigaction(stopSignalNumbers[i], nullptr, &earlier);
        if (earlier.sa_handler == SIG_IGN)
            continue;
        installed[i] = ::sigaction(stopSignalNumbers[i], &action, &earlierActions[i]) == 0;
    }
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < stopSignalNumbers.size(); ++i) {
        if (installed[i])
            ::sigaction(stopSignalNumbers[i], &earlierActions[i], nullptr);
        installed[i] = false;
    }
    m_notifier.reset();
    for (int &end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void StopSignals::readArrived() {
    char numbers[16];
    ssize_t count;
    while ((count = ::read(pipeEnds[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit stopRequested(int(numbers[i]));
    }
}

void closeOnStopSignals(QWindow *window) {
    auto *stopSignals = new StopSignals(window);
    QObject::connect(stopSignals, &StopSignals::stopRequested, window, &QWindow::close);
}
