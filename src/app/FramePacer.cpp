#include "FramePacer.h"

#include <QQuickWindow>
#include <QScreen>
#include <QThread>

#include <thread>

namespace {
// Consecutive frames that must come faster than the refresh before the hold engages.
// Some swap chains accept two or three frames at once before they start waiting.
constexpr int fastFramesBeforeHolding = 10;
constexpr qint64 nsPerSecond = 1'000'000'000;

qint64 refreshPeriodNs(qreal rate) {
    return qint64(nsPerSecond / (rate >= 1 ? rate : 60.0));
}
} // namespace

qint64 FrameHold::afterSwap(qint64 nowNs) {
    const qint64 sincePrevious = m_previousFrameNs < 0 ? m_periodNs : nowNs - m_previousFrameNs;
    if (!m_holding) {
        m_fastFrames = sincePrevious < m_periodNs * 3 / 4 ? m_fastFrames + 1 : 0;
        m_holding = m_fastFrames >= fastFramesBeforeHolding;
    }
    return m_holding && sincePrevious < m_periodNs ? m_periodNs - sincePrevious : 0;
}

FramePacer::FramePacer(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
    , m_periodNs(refreshPeriodNs(0))
    , m_hold(refreshPeriodNs(0)) {
    m_clock.start();
    connect(window, &QWindow::screenChanged, this, &FramePacer::followScreen);
    followScreen(window->screen());
    connect(window, &QQuickWindow::frameSwapped, this, &FramePacer::frameSwapped, Qt::DirectConnection);
}

void FramePacer::followScreen(QScreen *screen) {
    if (!screen)
        return;
    followRefreshRate(screen->refreshRate());
    connect(screen, &QScreen::refreshRateChanged, this, &FramePacer::followRefreshRate, Qt::UniqueConnection);
}

void FramePacer::followRefreshRate(qreal rate) {
    m_periodNs = refreshPeriodNs(rate);
}

void FramePacer::frameSwapped() {
    // Holding the GUI thread would stall input and the tool's lines; only a render
    // thread of its own is held.
    if (QThread::currentThread() == m_window->thread())
        return;
    m_hold.setPeriod(m_periodNs.load(std::memory_order_relaxed));
    if (const qint64 hold = m_hold.afterSwap(m_clock.nsecsElapsed()); hold > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(hold));
    m_hold.released(m_clock.nsecsElapsed());
}
