#include "BusyRing.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <cmath>
#include <memory>

// The busy badge's arc: it grows and shrinks as it turns, and its animation loops
// without a visible jump; where frames are costly it steps by itself, at a low rate.
class TestBusyRing : public QObject {
    Q_OBJECT

private slots:
    void arc_data() {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<qreal>("start");
        QTest::addColumn<qreal>("span");

        QTest::newRow("at rest, shortest") << 0 << 0.0 << 10.0;
        QTest::newRow("growing, eased out") << 350 << 60.0 << 227.5;
        QTest::newRow("longest") << 700 << 120.0 << 300.0;
        QTest::newRow("shrinking, eased in") << 1050 << 252.5 << 227.5;
        QTest::newRow("shortest again, moved on") << 1400 << 170.0 << 10.0;
        QTest::newRow("one cycle later, as at rest") << BusyRing::cycleMs << 0.0 << 10.0;
    }
    void arc() {
        QFETCH(int, elapsed);
        QFETCH(qreal, start);
        QFETCH(qreal, span);
        const BusyRing::Arc arc = BusyRing::arcAt(elapsed);
        QVERIFY2(std::abs(arc.start - start) < 1e-6, qPrintable(QString::number(arc.start)));
        QVERIFY2(std::abs(arc.span - span) < 1e-6, qPrintable(QString::number(arc.span)));
    }

    // From one millisecond to the next the arc moves a little, also where one phase
    // hands over to the next and where the animation starts over.
    void noJumps() {
        for (int elapsed = 0; elapsed <= BusyRing::cycleMs; ++elapsed) {
            const BusyRing::Arc now = BusyRing::arcAt(elapsed);
            const BusyRing::Arc next = BusyRing::arcAt(elapsed + 1);
            const qreal turned = std::remainder(next.start - now.start, 360.0);
            QVERIFY2(std::abs(turned) < 2 && std::abs(next.span - now.span) < 2,
                     qPrintable(QStringLiteral("at %1 ms").arg(elapsed)));
        }
    }

    // Where the rings step by themselves, each one, there before or made after, moves
    // on the wall clock in steps, at most eight a second (each step asks for a frame
    // drawn in software), with no animation. It goes on from where it was, and a
    // thread blocked for a while (a long layout) does not slow it down.
    void stepsByItself_data() {
        QTest::addColumn<bool>("madeBefore");
        QTest::newRow("ring made before the rings step, turned part of the way") << true;
        QTest::newRow("ring made while they step") << false;
    }
    void stepsByItself() {
        QFETCH(bool, madeBefore);
        constexpr int atMostPerSecond = 8;
        std::unique_ptr<BusyRing> ring;
        if (madeBefore) {
            ring = std::make_unique<BusyRing>();
            ring->setElapsed(20000); // where the view's animation left it
        }
        BusyRing::setStepping(true);
        const auto stopStepping = qScopeGuard([] { BusyRing::setStepping(false); });
        if (!madeBefore)
            ring = std::make_unique<BusyRing>();
        QVERIFY(ring->stepping());

        QElapsedTimer clock;
        QList<qint64> stepAt;
        QList<int> elapsedAt;
        connect(ring.get(), &BusyRing::elapsedChanged, ring.get(), [&] {
            stepAt.append(clock.elapsed());
            elapsedAt.append(ring->elapsed());
        });
        const int start = ring->elapsed();
        QCOMPARE(start, madeBefore ? 20000 : 0);
        clock.start();
        QTest::qWait(600);
        QThread::msleep(700); // the thread does something else for a while
        QTest::qWait(700);
        const qint64 waited = clock.elapsed();
        QVERIFY2(stepAt.size() >= 5,
                 qPrintable(QStringLiteral("%1 steps in %2 ms").arg(stepAt.size()).arg(waited)));
        // No faster than the step rate: a timeout that came late is followed by one
        // on time, but never by two at once.
        QVERIFY2(stepAt.size() <= waited * atMostPerSecond / 1000 + 1,
                 qPrintable(QStringLiteral("%1 steps in %2 ms").arg(stepAt.size()).arg(waited)));
        for (qsizetype i = 1; i < stepAt.size(); ++i)
            QVERIFY2(stepAt[i] - stepAt[i - 1] >= 1000 / atMostPerSecond / 2,
                     qPrintable(QStringLiteral("steps %1 ms apart").arg(stepAt[i] - stepAt[i - 1])));
        // Each step shows the time it was taken, counted from where the ring was,
        // however late it came.
        for (qsizetype i = 0; i < stepAt.size(); ++i) {
            const int moved = elapsedAt[i] - start;
            QVERIFY2(std::abs(moved - stepAt[i]) <= 20,
                     qPrintable(QStringLiteral("moved %1 ms at %2 ms").arg(moved).arg(stepAt[i])));
        }
        QCOMPARE_LT(waited - stepAt.last(), 1000);

        BusyRing::setStepping(false);
        QVERIFY(!ring->stepping());
        const int still = ring->elapsed();
        QTest::qWait(3 * 1000 / atMostPerSecond);
        QCOMPARE(ring->elapsed(), still);
    }
};

QTEST_MAIN(TestBusyRing)
#include "tst_busyring.moc"
