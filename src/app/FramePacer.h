#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <atomic>

class QQuickWindow;
class QScreen;

/// The decision behind FramePacer, apart from clocks and threads: given when each
/// swap returned, how long to hold before the next frame may start.
class FrameHold {
public:
    explicit FrameHold(qint64 periodNs)
        : m_periodNs(periodNs) {}

    void setPeriod(qint64 periodNs) { m_periodNs = periodNs; }
    /// Whether frames have come faster than the refresh, so that holds are given.
    bool holding() const { return m_holding; }

    /// A swap returned at nowNs; returns how long to hold the next frame back (0: none).
    qint64 afterSwap(qint64 nowNs);
    /// The held frame was let go at nowNs (after any hold that afterSwap gave).
    void released(qint64 nowNs) { m_previousFrameNs = nowNs; }

private:
    qint64 m_periodNs;
    qint64 m_previousFrameNs = -1;
    int m_fastFrames = 0;
    bool m_holding = false;
};

/// Holds a window's frames to the screen's refresh rate where buffer swaps do not wait
/// for the display.
///
/// With vsync a swap blocks until the next refresh, so a running animation draws at
/// most one frame per refresh. Without it (Mesa's software GL, virtual machines,
/// remote desktops) the render thread draws the next frame at once, as fast as the
/// CPU allows, and a turning busy indicator keeps the cores busy. After a run of
/// frames that came faster than the screen refreshes, the render thread is held after
/// each swap until one refresh period has passed since the previous frame: what a
/// swap with vsync does. Where swaps already wait, the hold is never engaged, so
/// animations stay exactly as the display drives them.
///
/// Only the render thread is held; the GUI thread (the console, the tool's lines)
/// keeps running. Under the single-threaded render loop nothing is held.
class FramePacer : public QObject {
    Q_OBJECT
public:
    explicit FramePacer(QQuickWindow *window);

private:
    void followScreen(QScreen *screen);
    void followRefreshRate(qreal rate);
    void frameSwapped();

    QQuickWindow *m_window;
    std::atomic<qint64> m_periodNs;
    // Render thread only.
    QElapsedTimer m_clock;
    FrameHold m_hold;
};
