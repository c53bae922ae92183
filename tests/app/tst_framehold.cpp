#include "FramePacer.h"

#include <QTest>

// Request times are fed in by hand: what is held depends only on when frames are asked for.
class TestFrameHold : public QObject {
    Q_OBJECT

    static constexpr qint64 period = 16'666'667; // 60 Hz
    static constexpr qint64 heldPeriod = period * FrameHold::refreshesPerHeldFrame;
    static constexpr qint64 ms = 1'000'000;

    /// Asks for frames `gapsMs` apart (from each frame's start to the next request),
    /// starting each one after the wait it is given; returns the last wait.
    static qint64 askFor(FrameHold &hold, qint64 &now, const QList<qint64> &gapsMs) {
        qint64 lastWait = -1;
        for (qint64 gap : gapsMs) {
            now += gap * ms;
            lastWait = hold.beforeFrame(now);
            now += lastWait;
            hold.started(now);
        }
        return lastWait;
    }

private slots:
    void holds_data() {
        QTest::addColumn<QList<qint64>>("gapsMs");
        QTest::addColumn<bool>("holding");
        QTest::addColumn<qint64>("lastWaitMs");
        // A display with vsync: frames come once per refresh, nothing is ever held.
        QTest::newRow("vsync") << QList<qint64>(30, 17) << false << qint64(0);
        // A display that shows a frame now and then: long gaps, nothing held.
        QTest::newRow("idle frames") << QList<qint64>{500, 900, 40, 300} << false << qint64(0);
        // A swap chain that takes two frames at once before it waits, again and again.
        QTest::newRow("queued swaps with vsync")
            << QList<qint64>{1, 17, 1, 17, 1, 17, 1, 17, 1, 17, 1, 17, 1, 17, 1, 17, 1, 17, 1, 17} << false
            << qint64(0);
        // Nine fast frames are not yet a pattern; the tenth is, and already waits.
        QTest::newRow("nine fast frames") << QList<qint64>(9, 4) << false << qint64(0);
        QTest::newRow("ten fast frames") << QList<qint64>(10, 4) << true << qint64(heldPeriod / ms - 4);
        // A frame at the refresh rate starts the count again.
        QTest::newRow("nine fast, one at the refresh, nine fast")
            << (QList<qint64>(9, 4) << 17 << QList<qint64>(9, 4)) << false << qint64(0);
        // No vsync: after ten fast frames each frame waits out the held period.
        QTest::newRow("no vsync") << QList<qint64>(12, 4) << true << qint64(heldPeriod / ms - 4);
        // Once holding, a frame asked for after the held period does not wait.
        QTest::newRow("no vsync, then a slow frame")
            << (QList<qint64>(12, 4) << heldPeriod / ms + 10) << true << qint64(0);
    }
    void holds() {
        QFETCH(QList<qint64>, gapsMs);
        QFETCH(bool, holding);
        QFETCH(qint64, lastWaitMs);
        FrameHold hold(period);
        qint64 now = 1'000 * ms;
        hold.started(now);
        const qint64 lastWait = askFor(hold, now, gapsMs);
        QVERIFY2(hold.holding() == holding, qPrintable(QStringLiteral("after %1 frames, frames are %2held")
                                                           .arg(gapsMs.size())
                                                           .arg(hold.holding() ? "" : "not ")));
        QCOMPARE(lastWait / ms, lastWaitMs);
    }

    void holdsFramesToTheHeldRate() {
        FrameHold hold(period);
        qint64 now = 0;
        askFor(hold, now, QList<qint64>(12, 2));
        QVERIFY(hold.holding());
        // Frames asked for as fast as they can be drawn start one held period apart.
        const qint64 start = now;
        askFor(hold, now, QList<qint64>(60, 2));
        QCOMPARE((now - start) / 60, heldPeriod);
    }

    void holdsFromTheFirstFrameWhenTold() {
        FrameHold hold(period);
        hold.hold();
        qint64 now = 0;
        QCOMPARE(askFor(hold, now, {0}), 0); // nothing before it to wait for
        QCOMPARE(askFor(hold, now, {2}), heldPeriod - 2 * ms);
    }

    void recognisesSoftwareRenderers_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("software");
        QTest::newRow("Mesa llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("Mesa softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("Mesa swrast") << QByteArray("Software Rasterizer") << true;
        QTest::newRow("portable rasterizer") << QByteArray("Google SwiftShader") << true;
        QTest::newRow("virtual GPU") << QByteArray("virgl (Mesa 22.3.6)") << false;
        QTest::newRow("graphics card") << QByteArray("Mesa DRI Graphics (HD 620)") << false;
        QTest::newRow("unknown") << QByteArray() << false;
    }
    void recognisesSoftwareRenderers() {
        QFETCH(QByteArray, name);
        QFETCH(bool, software);
        QCOMPARE(isSoftwareRenderer(name), software);
    }

    void followsTheRefreshRate() {
        FrameHold hold(period);
        qint64 now = 0;
        askFor(hold, now, QList<qint64>(12, 2));
        QVERIFY(hold.holding());
        hold.setRefreshPeriod(period / 2); // the window moved to a 120 Hz screen
        now += 2 * ms;
        QCOMPARE(hold.beforeFrame(now), period / 2 * FrameHold::refreshesPerHeldFrame - 2 * ms);
    }
};

QTEST_GUILESS_MAIN(TestFrameHold)
#include "tst_framehold.moc"
