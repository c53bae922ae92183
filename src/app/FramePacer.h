#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>

class QQuickWindow;
class QScreen;

/// The decision behind FramePacer, apart from clocks and events: given when each frame
/// was asked for, whether it may start now or how long it waits.
class FrameHold {
public:
    /// Where frames are held, one frame is drawn every this many refreshes.
    static constexpr int refreshesPerHeldFrame = 3;

    explicit FrameHold(qint64 refreshPeriodNs)
        : m_refreshPeriodNs(refreshPeriodNs) {}

    void setRefreshPeriod(qint64 periodNs) { m_refreshPeriodNs = periodNs; }
    /// Whether frames are held: they have come faster than the refresh, or hold() said so.
    bool holding() const { return m_holding; }
    /// Holds frames from now on: what the display does is known without watching frames.
    void hold() { m_holding = true; }

    /// A frame is asked for at nowNs; returns how long it waits before it may start
    /// (0: it starts now, and started() follows).
    qint64 beforeFrame(qint64 nowNs);
    /// A frame started at nowNs.
    void started(qint64 nowNs) { m_previousFrameNs = nowNs; }

private:
    qint64 m_refreshPeriodNs;
    qint64 m_previousFrameNs = -1;
    int m_fastFrames = 0;
    bool m_holding = false;
};

/// Paces a window's frames where buffer swaps do not wait for the display.
///
/// With vsync a swap blocks until the next refresh, so a running animation draws at
/// most one frame per refresh. Without it (Mesa's software GL, virtual machines,
/// remote desktops) the next frame starts at once, as fast as the CPU allows, and a
/// turning busy indicator keeps the cores busy. After a run of frames that came faster
/// than the screen refreshes, each frame waits until FrameHold::refreshesPerHeldFrame
/// refreshes have passed since the previous one. Where swaps already wait, frames never
/// come that fast, the hold never engages and animations stay exactly as the display
/// drives them.
///
/// The wait holds back the window's update request on the GUI thread, between frames:
/// neither the render thread nor the GUI thread sleeps, so the GUI thread keeps
/// reading the tool's lines and the render thread is free when the next frame syncs.
/// Animations keep their speed: Qt's animation driver follows the wall clock once
/// frames come slower than the refresh.
///
/// A software rasterizer never waits for the display. It is recognised by its name when
/// the scene graph starts, and frames are held from the first one on: on a loaded
/// machine its frames may never come faster than the refresh, yet each one costs a
/// core for many milliseconds.
class FramePacer : public QObject {
    Q_OBJECT
public:
    explicit FramePacer(QQuickWindow *window);

    /// The next frame starts without waiting for the held rate: for a change a user
    /// waits to see (a run's end), where a held frame would show it up to three
    /// refreshes late. Call it as the change is made; a frame already waiting goes once
    /// the event loop is back, after the change.
    void passNextFrame();

signals:
    /// The window draws in software: its frames are held from now on, each one costly.
    /// Emitted on the window's thread once the scene graph has started.
    void holdingFrames();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followScreen(QScreen *screen);
    void followRefreshRate(qreal rate);
    void release();

    QQuickWindow *m_window;
    QElapsedTimer m_clock;
    QTimer m_release;
    FrameHold m_hold;
    bool m_releasing = false;
    bool m_passNext = false;
    // Set on the render thread once its context is known to draw in software.
    std::atomic<bool> m_software = false;
};

/// Whether an OpenGL renderer of this name (GL_RENDERER) draws on the CPU.
bool isSoftwareRenderer(const QByteArray &rendererName);
