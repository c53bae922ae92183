#include "BusyRing.h"

#include <QEasingCurve>
#include <QList>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// The style's indicator: the arc grows from 10 to 300 degrees in one phase and shrinks
// back in the next, while the whole turns twice in six phases.
constexpr int phaseMs = 700;
constexpr int minSpan = 10;
constexpr int maxSpan = 300;
constexpr int turnMs = 6 * phaseMs;
constexpr int degreesPerTurn = 720;
// Both the arc's advance (290 degrees a grow-and-shrink) and the turning come back to
// where they started after this period: 36 * 290 and 12 * 720 are whole circles.
static_assert(BusyRing::cycleMs % (2 * phaseMs) == 0 && BusyRing::cycleMs % turnMs == 0);
static_assert(BusyRing::cycleMs / (2 * phaseMs) * (maxSpan - minSpan) % 360 == 0);
static_assert(BusyRing::cycleMs / turnMs * degreesPerTurn % 360 == 0);

// Rings live on the GUI thread only.
bool ringsStep = false;
QList<BusyRing *> &allRings() {
    static QList<BusyRing *> rings;
    return rings;
}
} // namespace

BusyRing::Arc BusyRing::arcAt(int elapsedMs) {
    const int t = ((elapsedMs % cycleMs) + cycleMs) % cycleMs;
    const int phase = t / phaseMs;
    const qreal progress = qreal(t % phaseMs) / phaseMs;
    const qreal advance = (phase / 2) * (maxSpan - minSpan);
    qreal start = 0;
    qreal end = 0;
    if (phase % 2 == 0) {
        start = advance;
        end = advance + minSpan +
              QEasingCurve(QEasingCurve::OutQuad).valueForProgress(progress) * (maxSpan - minSpan);
    } else {
        start = advance + QEasingCurve(QEasingCurve::InQuad).valueForProgress(progress) * (maxSpan - minSpan);
        end = advance + maxSpan;
    }
    const qreal turned = qreal(degreesPerTurn) * t / turnMs;
    return {std::fmod(start + turned, 360.0), end - start};
}

BusyRing::BusyRing(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    m_step.setInterval(stepMs);
    connect(&m_step, &QTimer::timeout, this, &BusyRing::step);
    allRings().append(this);
    followStepping();
}

BusyRing::~BusyRing() {
    allRings().removeOne(this);
}

void BusyRing::setStepping(bool stepping) {
    if (ringsStep == stepping)
        return;
    ringsStep = stepping;
    for (BusyRing *ring : std::as_const(allRings()))
        ring->followStepping();
}

void BusyRing::followStepping() {
    if (ringsStep == m_step.isActive())
        return;
    if (ringsStep) {
        // On from where the view's animation left it.
        m_elapsedAtClockStart = m_elapsed;
        m_clock.start();
        m_step.start();
    } else {
        m_step.stop();
    }
    emit steppingChanged();
}

void BusyRing::step() {
    // The wall clock, not a count of steps: late timeouts on a busy machine do not
    // slow the ring down.
    setElapsed(int((m_elapsedAtClockStart + m_clock.elapsed()) % cycleMs));
}

void BusyRing::setLineWidth(qreal width) {
    if (qFuzzyCompare(m_lineWidth, width))
        return;
    m_lineWidth = width;
    emit lineWidthChanged();
    update();
}

void BusyRing::setColor(const QColor &color) {
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void BusyRing::setElapsed(int elapsed) {
    if (m_elapsed == elapsed)
        return;
    m_elapsed = elapsed;
    emit elapsedChanged();
    update();
}

void BusyRing::paint(QPainter *painter) {
    const qreal size = std::min(width(), height());
    if (size <= m_lineWidth)
        return;
    // The stroke lies inside the item: the ring's outer edge touches the box.
    const QRectF bounds((width() - size + m_lineWidth) / 2, (height() - size + m_lineWidth) / 2,
                        size - m_lineWidth, size - m_lineWidth);
    const Arc arc = arcAt(m_elapsed);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(m_color, m_lineWidth));
    // Qt counts sixteenths of a degree, counter-clockwise.
    painter->drawArc(bounds, qRound(-arc.start * 16), qRound(-arc.span * 16));
}
