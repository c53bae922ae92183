#include "ProgramStart.h"

#include "BusyRing.h"
#include "Fonts.h"
#include "FramePacer.h"
#include "Store.h"
#include "WindowBackdrop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>

#if QT_CONFIG(opengl)
#include <QOpenGLContext>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef Q_OS_WIN
#include "Direct3DShaders.h"
#endif

namespace {
// Qt Quick draws with Direct3D 11 on Windows unless told otherwise. A system whose
// shader compiler cannot read Qt's shaders would show an empty window; OpenGL is then
// used instead, on an opaque background, and the start says so.
QString chooseGraphicsBackend() {
#ifdef Q_OS_WIN
    if (qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) // chosen by whoever started us
        return {};
    // The offscreen platform of the tests has no OpenGL, and draws nothing to look at.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return {};
    const std::string failure = direct3DShaderFailure();
    if (failure.empty())
        return {};
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    const QString reason = QStringLiteral("Direct3D 11 cannot build the window's shaders (%1)")
                               .arg(QString::fromLocal8Bit(failure.c_str()).simplified());
    WindowBackdrop::forceOpaque(reason);
    return reason + QStringLiteral(": drawing with OpenGL, on an opaque background");
#else
    return {};
#endif
}

// Qt Quick on Windows draws on a render thread of its own by default. Built with
// MinGW, that thread's end is a fault: libgcc's emulated TLS frees the thread's
// thread-local storage before libstdc++ runs the destructors of the objects in it, so
// the destructor of Qt's per-thread animation timer reads freed memory and crashes in
// the thread's exit. The loader swallows the crash, but it leaves winpthreads' key lock
// held, and the process then hangs for good in its own exit, after the window has
// closed: the next start would find the old copy still running. Drawing on the GUI
// thread makes no such thread. Whoever starts us can still choose (QSG_RENDER_LOOP).
void drawOnTheGuiThread() {
#if defined(Q_OS_WIN) && defined(Q_CC_MINGW)
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
#endif
}

// From Qt 6.5 on, Qt Quick keeps the shaders and pipelines it built in a per-user cache
// folder (on Windows %LOCALAPPDATA%\Quorvel\Tessaro Tools\cache), which outlives an
// uninstall: the uninstaller runs for all users and cannot reach each user's folder.
// The window has a handful of shaders, built anew at each start in a moment. Whoever
// starts us with QSG_RHI_DISABLE_DISK_CACHE set keeps that choice.
void keepNoGraphicsCache() {
    if (!qEnvironmentVariableIsSet("QSG_RHI_DISABLE_DISK_CACHE"))
        qputenv("QSG_RHI_DISABLE_DISK_CACHE", "1");
}

// On X11, Qt Quick's first window asks the graphics driver whether OpenGL may draw on
// a thread of its own; to answer, Qt loads the driver (Mesa's with its shader compiler)
// and makes a trial context, a quarter of the time to the first frame here. The
// question can be asked without the window, so a thread of its own asks it while the
// window's QML is compiled, and Qt then finds the answer kept (a trial context of our
// own beside Qt's made one context more). The window is made only once
// that thread is done: Qt sets up its OpenGL support on first use, and two threads must
// never do that at once. Elsewhere (Direct3D on Windows, Wayland, the tests' offscreen
// platform) the window asks nothing of the kind, and nothing is started.
std::atomic<bool> driverLoadPending = false;

class GraphicsDriverLoad {
public:
    GraphicsDriverLoad() {
#if QT_CONFIG(opengl)
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
            return;
        m_thread.reset(QThread::create([] { QOpenGLContext::supportsThreadedOpenGL(); }));
        m_thread->start();
        driverLoadPending = true;
#endif
    }
    ~GraphicsDriverLoad() { finish(); }
    GraphicsDriverLoad(const GraphicsDriverLoad &) = delete;
    GraphicsDriverLoad &operator=(const GraphicsDriverLoad &) = delete;

    void finish() {
        if (!m_thread)
            return;
        m_thread->wait();
        m_thread.reset();
        driverLoadPending = false;
        // What the thread freed in its own heap is handed back with the rest of the
        // start-up's at the first frame (returnStartUpHeapAtFirstFrame).
    }

private:
    std::unique_ptr<QThread> m_thread;
};

// Compiling the window's QML and building its first scene leave megabytes freed but
// kept by the C library, in the GUI thread's heap and the render thread's; they would
// stay in the process until reused. Handed back once the first frame is drawn, before
// its buffer swap: the window then starts with what it uses.
void returnStartUpHeapAtFirstFrame(QQuickWindow *window) {
#ifdef __GLIBC__
    auto returned = std::make_shared<std::atomic_flag>();
    QObject::connect(
        window, &QQuickWindow::afterRendering, window,
        [returned] {
            if (!returned->test_and_set())
                malloc_trim(0);
        },
        Qt::DirectConnection); // on the render thread, right after the frame is drawn
#else
    Q_UNUSED(window)
#endif
}
} // namespace

bool graphicsDriverLoadPending() {
    return driverLoadPending;
}

QString prepareApplication() {
    // The support directory (downloads) is named after these.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro Tools"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();
    drawOnTheGuiThread();
    keepNoGraphicsCache();
    QString note = chooseGraphicsBackend();
    // A backdrop material can only show through a window surface with an alpha channel.
    if (WindowBackdrop::isAvailable())
        QQuickWindow::setDefaultAlphaBuffer(true);
    return note;
}

bool loadMainWindow(QQmlApplicationEngine &engine, Store &store) {
    const QUrl mainWindow(QStringLiteral("qrc:/Tessaro/Shell/Main.qml"));
    GraphicsDriverLoad driverLoad;
    engine.addImportPath(QStringLiteral("qrc:/"));
    Store::attach(&engine, &store);
    // Compiled, with everything it imports, while the driver loads. The engine keeps
    // what it compiled, so the load below only makes the window.
    const QQmlComponent compiled(&engine, mainWindow);
    driverLoad.finish();
    engine.load(mainWindow);
    if (engine.rootObjects().isEmpty())
        return false;
    if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst())) {
        auto *pacer = new FramePacer(window);
        // A run's start and end (its "Complete" or "Failed") are shown at once.
        QObject::connect(store.inProgProvider(), &RunFlag::inProgressChanged, pacer, &FramePacer::passNextFrame);
        // Where each frame is drawn in software, a busy ring would otherwise have the
        // whole window drawn at the held rate for as long as a run waits.
        QObject::connect(pacer, &FramePacer::holdingFrames, pacer, [] { BusyRing::setStepping(true); });
        returnStartUpHeapAtFirstFrame(window);
    }
    return true;
}
