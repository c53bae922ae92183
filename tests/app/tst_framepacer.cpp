// The pacer on a real window drawn with OpenGL. Under Xvfb that is Mesa's software
// renderer, which the pacer must recognise when the scene graph starts, and hold frames
// from the first one, except the one it is told to pass. Where there is no OpenGL, or it draws on a graphics card, the
// test skips.
#include "FramePacer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>

namespace {


/// Sees the update requests the pacer lets through to the window: installed before the
/// pacer, it is asked after it. Each frame that starts is followed at once by another
/// request, as a window drawing as fast as it can makes, and the watch notes whether
/// the pacer let that one through too. It keeps those requests from the window.
class FrameWatch : public QObject {
public:
    /// `promptNs`: how soon after its frame a request must come to count.
    FrameWatch(QQuickWindow *window, qint64 promptNs)
        : m_window(window)
        , m_promptNs(promptNs) {
        window->installEventFilter(this);
    }

    /// From now on every frame that starts is followed by a prompt request.
    void arm() { m_armed = true; }
    /// Prompt requests sent soon enough after their frame to count.
    int promptRequests() const { return m_prompt; }
    /// Of those, the ones the pacer let through at once.
    int letThrough() const { return m_letThrough; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_window || event->type() != QEvent::UpdateRequest)
            return false;
        if (m_asking) {
            m_passed = true;
            return true;
        }
        if (m_armed) {
            m_clock.start();
            // Next in this thread's queue, so that it is not sent from inside the pacer's
            // own release of a held frame.
            QTimer::singleShot(0, this, [this] { askAgain(); });
        }
        return false;
    }

private:
    void askAgain() {
        const qint64 since = m_clock.nsecsElapsed();
        m_asking = true;
        m_passed = false;
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(m_window, &request);
        m_asking = false;
        if (since >= m_promptNs)
            return;
        ++m_prompt;
        if (m_passed)
            ++m_letThrough;
    }

    QQuickWindow *m_window;
    qint64 m_promptNs;
    QElapsedTimer m_clock;
    bool m_armed = false;
    bool m_asking = false;
    bool m_passed = false;
    int m_prompt = 0;
    int m_letThrough = 0;
};

/// Counts the update requests the pacer lets through and keeps them from the window:
/// installed before the pacer, it is asked after it.
class PassedRequests : public QObject {
public:
    explicit PassedRequests(QQuickWindow *window)
        : m_window(window) {
        window->installEventFilter(this);
    }
    int count() const { return m_count; }
    /// Sends a request as the window's animations do; true when it passed at once.
    bool ask() {
        const int before = m_count;
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(m_window, &request);
        return m_count > before;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_window || event->type() != QEvent::UpdateRequest)
            return false;
        ++m_count;
        return true;
    }

private:
    QQuickWindow *m_window;
    int m_count = 0;
};

/// The name of the OpenGL renderer this process gets; empty without OpenGL.
QByteArray openGlRenderer() {
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

} // namespace

class TestFramePacer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QByteArray renderer = openGlRenderer();
        if (renderer.isEmpty())
            QSKIP("no OpenGL here (the test runs under Xvfb, with Mesa's software renderer)");
        if (!isSoftwareRenderer(renderer))
            QSKIP(qPrintable("OpenGL here draws on a graphics card: " + renderer));
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }

    void softwareFramesAreHeldFromTheFirst_data() {
        QTest::addColumn<bool>("pacerJoinsWhileDrawing");
        QTest::newRow("pacer there before the first frame") << false;
        QTest::newRow("pacer joins a window that already draws") << true;
    }

    void softwareFramesAreHeldFromTheFirst() {
        QFETCH(bool, pacerJoinsWhileDrawing);
        QQuickWindow window;
        window.resize(160, 120);
        window.setColor(Qt::darkGray);
        // Held frames start three refreshes apart; a request within two of its frame
        // must wait. One that a busy machine sends later proves nothing either way.
        const qreal refreshRate = qMax(window.screen()->refreshRate(), qreal(60));
        FrameWatch watch(&window, qint64(2e9 / refreshRate));
        std::atomic<int> swapped = 0;
        connect(
            &window, &QQuickWindow::frameSwapped, &window, [&swapped] { ++swapped; }, Qt::DirectConnection);
        if (!pacerJoinsWhileDrawing)
            new FramePacer(&window);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(QTest::qWaitFor([&] { return swapped > 0; }, 30000), "the window drew no frame");
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        if (pacerJoinsWhileDrawing) {
            new FramePacer(&window);
            // It learns the renderer as the next frame is prepared.
            const int before = swapped;
            window.update();
            QVERIFY2(QTest::qWaitFor([&] { return swapped > before; }, 30000), "the window drew no frame");
        }

        // From here on the window asks for frames all the time, as a running animation does.
        watch.arm();
        QTimer animation;
        connect(&animation, &QTimer::timeout, &window, [&window] { window.update(); });
        animation.start(1);
        const bool enough =
            QTest::qWaitFor([&] { return watch.promptRequests() >= 5 || watch.letThrough() > 0; }, 30000);
        animation.stop();
        if (!enough && watch.promptRequests() == 0)
            QSKIP("the machine was too busy to ask for frames quickly");
        QVERIFY2(watch.letThrough() == 0,
                 qPrintable(QStringLiteral("%1 of %2 frames asked for right after another started at once: "
                                           "frames of a software renderer are not held from the first one")
                                .arg(watch.letThrough())
                                .arg(watch.promptRequests())));
    }

    // The program has its busy rings step by themselves on this word.
    void saysThatItHoldsFrames() {
        QQuickWindow window;
        window.resize(160, 120);
        auto *pacer = new FramePacer(&window);
        QSignalSpy holding(pacer, &FramePacer::holdingFrames);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(holding.count() > 0 || holding.wait(30000), "the pacer did not say that it holds frames");
    }

    // A change a user waits for is drawn without waiting for the held rate, and only
    // that one frame: the next one is held again.
    void aPassedFrameStartsAtOnce() {
        QQuickWindow window;
        window.resize(160, 120);
        std::atomic<int> swapped = 0;
        connect(
            &window, &QQuickWindow::frameSwapped, &window, [&swapped] { ++swapped; }, Qt::DirectConnection);
        PassedRequests passed(&window);
        auto *pacer = new FramePacer(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(QTest::qWaitFor([&] { return swapped > 0; }, 30000), "the window drew no frame");

        const qreal refreshRate = qMax(window.screen()->refreshRate(), qreal(60));
        const qint64 promptNs = qint64(2e9 / refreshRate);
        // A frame starts (a held request is let go by its timer): the clock starts with it.
        const int before = passed.count();
        QElapsedTimer sinceFrame;
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (passed.count() == before)
                    passed.ask();
                sinceFrame.start();
                return passed.count() > before;
            },
            30000));
        pacer->passNextFrame();
        const bool passedAtOnce = passed.ask();
        const bool heldAgain = !passed.ask();
        if (sinceFrame.nsecsElapsed() >= promptNs)
            QSKIP("the machine was too busy to ask for frames quickly");
        QVERIFY2(passedAtOnce, "the frame asked for right after another waited although it was to pass");
        QVERIFY2(heldAgain, "the frame after the passed one was not held");
    }
};

QTEST_MAIN(TestFramePacer)
#include "tst_framepacer.moc"
