#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

/// An indeterminate circular progress indicator: an arc that grows and shrinks while it
/// turns, as the style's busy indicator does, but with a stroke width of its own. The
/// style derives its stroke from the indicator's size, too thin for a 15 px badge.
/// The view drives `elapsed` (milliseconds, from 0 to `cycle` and round again), except
/// where the ring steps by itself (`stepping`).
///
/// Where a frame costs a core many milliseconds (OpenGL drawn in software), a running
/// animation would have the whole window drawn at the paced frame rate only to turn a
/// 15 px ring. There every ring steps by itself instead, `stepsPerSecond` times a
/// second on the wall clock, and with no animation running the window draws only
/// those frames. Elsewhere the view's animation turns it smoothly, every frame.
class BusyRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(int elapsed READ elapsed WRITE setElapsed NOTIFY elapsedChanged FINAL)
    /// The period after which the ring looks as at 0, so that the animation loops
    /// without a jump.
    Q_PROPERTY(int cycle READ cycle CONSTANT FINAL)
    /// The ring moves `elapsed` itself, in steps; the view's animation stays still.
    Q_PROPERTY(bool stepping READ stepping NOTIFY steppingChanged FINAL)

public:
    /// Degrees clockwise from three o'clock.
    struct Arc {
        qreal start = 0;
        qreal span = 0;
    };
    static constexpr int cycleMs = 50400;
    /// How often a stepping ring moves: often enough to be seen turning, seldom
    /// enough that the frames it asks for cost little (bench/README.md has the figures).
    static constexpr int stepsPerSecond = 8;
    static constexpr int stepMs = 1000 / stepsPerSecond;
    /// Where the arc lies `elapsedMs` into the animation.
    static Arc arcAt(int elapsedMs);

    explicit BusyRing(QQuickItem *parent = nullptr);
    ~BusyRing() override;

    /// Whether the rings step by themselves: those there now and those made later.
    static void setStepping(bool stepping);

    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int elapsed() const { return m_elapsed; }
    void setElapsed(int elapsed);
    int cycle() const { return cycleMs; }
    bool stepping() const { return m_step.isActive(); }

    void paint(QPainter *painter) override;

signals:
    void lineWidthChanged();
    void colorChanged();
    void elapsedChanged();
    void steppingChanged();

private:
    void followStepping();
    void step();

    qreal m_lineWidth = 3;
    QColor m_color = Qt::black;
    int m_elapsed = 0;
    QTimer m_step;
    QElapsedTimer m_clock;
    int m_elapsedAtClockStart = 0;
};
