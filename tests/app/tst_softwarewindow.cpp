#include "BusyRing.h"
#include "ProgramStart.h"
#include "TestStore.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTest>

namespace {

/// Notes, when a window is made, whether the graphics driver's load was still pending:
/// the window's content item is given to it while it is constructed.
class WindowBirthWatch : public QObject {
public:
    bool seen = false;
    bool driverLoadPending = false;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override {
        if (!seen && event->type() == QEvent::ChildAdded && qobject_cast<QQuickWindow *>(receiver)) {
            seen = true;
            driverLoadPending = graphicsDriverLoadPending();
        }
        return false;
    }
};

} // namespace

// The program's window on X11 where OpenGL draws in software (Mesa's renderer under
// Xvfb), as a technician's virtual machine has it.
class TestSoftwareWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        prepareApplication();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("runs under Xvfb, on the X11 platform with Mesa's software OpenGL");
    }

    // The window is made only once the thread that loads the graphics driver has
    // ended, and the busy rings then step by themselves rather than have the whole
    // window drawn in software at the frame rate.
    void theWindowWaitsForTheDriverAndRingsStep() {
        TestStore testStore;
        QQmlApplicationEngine engine;
        // Compiled ahead, so that the window would be made at once after the driver's
        // load began, were it not waited for.
        engine.addImportPath(QStringLiteral("qrc:/"));
        Store::attach(&engine, &testStore.store());
        const QQmlComponent compiled(&engine, QUrl(QStringLiteral("qrc:/Tessaro/Shell/Main.qml")));
        QVERIFY2(compiled.isReady(), qPrintable(compiled.errorString()));

        WindowBirthWatch watch;
        qApp->installEventFilter(&watch);
        QVERIFY(loadMainWindow(engine, testStore.store()));
        qApp->removeEventFilter(&watch);
        QVERIFY(watch.seen);
        QVERIFY2(!watch.driverLoadPending, "the window was made while the graphics driver was still loading");
        QVERIFY(!graphicsDriverLoadPending());

        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        BusyRing ring;
        QTRY_VERIFY2(ring.stepping(), "the rings turn by the frame although each frame is drawn in software");
    }
};

QTEST_MAIN(TestSoftwareWindow)
#include "tst_softwarewindow.moc"
