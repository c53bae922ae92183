#include "FramePacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRunnable>
#include <QSGRendererInterface>
#if QT_CONFIG(opengl)
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#endif
#include <QQuickWindow>
#include <QScreen>

namespace {
// Consecutive frames that must come faster than the refresh before the hold engages.
// Some swap chains accept two or three frames at once before they start waiting.
constexpr int fastFramesBeforeHolding = 10;
constexpr qint64 nsPerSecond = 1'000'000'000;
constexpr qint64 nsPerMs = 1'000'000;

qint64 refreshPeriodNs(qreal rate) {
    return qint64(nsPerSecond / (rate >= 1 ? rate : 60.0));
}

// Called on the render thread, with the window's context current.
bool drawsInSoftware(QQuickWindow *window) {
#if QT_CONFIG(opengl)
    QSGRendererInterface *renderer = window->rendererInterface();
    if (!renderer || renderer->graphicsApi() != QSGRendererInterface::OpenGL)
        return false;
    auto *context = static_cast<QOpenGLContext *>(
        renderer->getResource(window, QSGRendererInterface::OpenGLContextResource));
    if (!context || !context->functions())
        return false;
    const auto *name = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
    return name && isSoftwareRenderer(QByteArray(name));
#else
    Q_UNUSED(window);
    return false;
#endif
}
} // namespace

bool isSoftwareRenderer(const QByteArray &rendererName) {
    // Mesa's rasterizers and the portable one browsers and emulators ship.
    for (const char *software : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
        if (rendererName.contains(software))
            return true;
    return false;
}

qint64 FrameHold::beforeFrame(qint64 nowNs) {
    if (m_previousFrameNs < 0)
        return 0; // the first frame has nothing to wait for
    const qint64 sincePrevious = nowNs - m_previousFrameNs;
    if (!m_holding) {
        m_fastFrames = sincePrevious < m_refreshPeriodNs * 3 / 4 ? m_fastFrames + 1 : 0;
        m_holding = m_fastFrames >= fastFramesBeforeHolding;
    }
    const qint64 heldPeriodNs = m_refreshPeriodNs * refreshesPerHeldFrame;
    return m_holding && sincePrevious < heldPeriodNs ? heldPeriodNs - sincePrevious : 0;
}

FramePacer::FramePacer(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
    , m_hold(refreshPeriodNs(0)) {
    m_clock.start();
    m_release.setSingleShot(true);
    m_release.setTimerType(Qt::PreciseTimer);
    connect(&m_release, &QTimer::timeout, this, &FramePacer::release);
    connect(window, &QWindow::screenChanged, this, &FramePacer::followScreen);
    followScreen(window->screen());
    const auto learnRenderer = [this] {
        const bool software = drawsInSoftware(m_window);
        m_software.store(software, std::memory_order_relaxed);
        if (software)
            QMetaObject::invokeMethod(this, &FramePacer::holdingFrames, Qt::QueuedConnection);
    };
    connect(window, &QQuickWindow::sceneGraphInitialized, this, learnRenderer, Qt::DirectConnection);
    if (window->isSceneGraphInitialized())
        window->scheduleRenderJob(QRunnable::create(learnRenderer), QQuickWindow::BeforeSynchronizingStage);
    // Every frame of Qt Quick's render loops, animation frames included, starts with
    // the window's update request.
    window->installEventFilter(this);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_window || event->type() != QEvent::UpdateRequest || m_releasing)
        return false;
    if (m_release.isActive())
        return true; // already waiting: the held request stands for this one
    if (m_software.load(std::memory_order_relaxed))
        m_hold.hold();
    const qint64 now = m_clock.nsecsElapsed();
    if (const qint64 wait = m_hold.beforeFrame(now); wait > 0 && !m_passNext) {
        m_release.start(int((wait + nsPerMs - 1) / nsPerMs));
        return true;
    }
    m_passNext = false;
    m_hold.started(now);
    return false;
}

void FramePacer::passNextFrame() {
    m_passNext = true;
    if (m_release.isActive())
        m_release.start(0);
}

void FramePacer::release() {
    m_passNext = false;
    m_hold.started(m_clock.nsecsElapsed());
    m_releasing = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    m_releasing = false;
}

void FramePacer::followScreen(QScreen *screen) {
    if (!screen)
        return;
    followRefreshRate(screen->refreshRate());
    connect(screen, &QScreen::refreshRateChanged, this, &FramePacer::followRefreshRate, Qt::UniqueConnection);
}

void FramePacer::followRefreshRate(qreal rate) {
    m_hold.setRefreshPeriod(refreshPeriodNs(rate));
}
