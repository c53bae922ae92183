#include "EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll) {
    const QDeadlineTimer deadline(timeout);
    // Wakes the wait below when nothing else comes: for the deadline, and for a
    // condition another thread changes.
    QTimer wake;
    wake.start(std::min(poll, timeout));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Objects deleted later are deleted at once in a test's own loop, as in the
        // program's main loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}
