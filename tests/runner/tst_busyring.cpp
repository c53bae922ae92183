#include "BusyRing.h"

#include <QTest>

#include <cmath>

// The busy badge's arc: it grows and shrinks as it turns, and its animation loops
// without a visible jump.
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
};

QTEST_GUILESS_MAIN(TestBusyRing)
#include "tst_busyring.moc"
