#include "FramePacer.h"

#include <QTest>

// Swap timestamps are fed in by hand: what is held depends only on when swaps return.
class TestFrameHold : public QObject {
    Q_OBJECT

    static constexpr qint64 period = 16'666'667; // 60 Hz
    static constexpr qint64 ms = 1'000'000;

private slots:
    void holds_data() {
        QTest::addColumn<QList<qint64>>("swapGapsMs"); // between one release and the next swap
        QTest::addColumn<bool>("holding");
        QTest::addColumn<qint64>("lastHoldMs");
        // A display with vsync: swaps return once per refresh, nothing is ever held.
        QTest::newRow("vsync") << QList<qint64>(30, 17) << false << qint64(0);
        // A display that shows a frame now and then: long gaps, nothing held.
        QTest::newRow("idle frames") << QList<qint64>{500, 900, 40, 300} << false << qint64(0);
        // A swap chain that takes two frames at once before it waits, again and again.
        QTest::newRow("queued swaps with vsync")
            << QList<qint64>{1, 17, 1, 17, 1, 17, 1, 17, 1, 17, 1, 17, 1, 17, 1, 17, 1, 17, 1, 17} << false
            << qint64(0);
        // Nine fast frames are not yet a pattern.
        QTest::newRow("nine fast frames") << QList<qint64>(9, 4) << false << qint64(0);
        // No vsync: after ten fast frames each frame is held up to one refresh.
        QTest::newRow("no vsync") << QList<qint64>(12, 4) << true << qint64(period / ms - 4);
        // Once holding, a frame that took longer than a refresh is not held further.
        QTest::newRow("no vsync, then a slow frame") << (QList<qint64>(12, 4) << 25) << true << qint64(0);
    }
    void holds() {
        QFETCH(QList<qint64>, swapGapsMs);
        QFETCH(bool, holding);
        QFETCH(qint64, lastHoldMs);
        FrameHold hold(period);
        qint64 now = 1'000 * ms;
        hold.released(now);
        qint64 lastHold = -1;
        for (qint64 gap : swapGapsMs) {
            now += gap * ms;
            lastHold = hold.afterSwap(now);
            now += lastHold;
            hold.released(now);
        }
        QCOMPARE(hold.holding(), holding);
        QCOMPARE(lastHold / ms, lastHoldMs);
    }

    void followsTheRefreshRate() {
        FrameHold hold(period);
        qint64 now = 0;
        for (int i = 0; i < 12; ++i) {
            now += 2 * ms;
            now += hold.afterSwap(now);
            hold.released(now);
        }
        QVERIFY(hold.holding());
        hold.setPeriod(period / 2); // the window moved to a 120 Hz screen
        now += 2 * ms;
        QCOMPARE(hold.afterSwap(now) / ms, period / 2 / ms - 2);
    }
};

QTEST_GUILESS_MAIN(TestFrameHold)
#include "tst_framehold.moc"
