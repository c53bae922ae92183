#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// An indeterminate circular progress indicator: an arc that grows and shrinks while it
/// turns, as the style's busy indicator does, but with a stroke width of its own. The
/// style derives its stroke from the indicator's size, too thin for a 15 px badge.
/// The view drives `elapsed` (milliseconds, from 0 to `cycle` and round again).
class BusyRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(int elapsed READ elapsed WRITE setElapsed NOTIFY elapsedChanged FINAL)
    /// The period after which the ring looks as at 0, so that the animation loops
    /// without a jump.
    Q_PROPERTY(int cycle READ cycle CONSTANT FINAL)

public:
    /// Degrees clockwise from three o'clock.
    struct Arc {
        qreal start = 0;
        qreal span = 0;
    };
    static constexpr int cycleMs = 50400;
    /// Where the arc lies `elapsedMs` into the animation.
    static Arc arcAt(int elapsedMs);

    explicit BusyRing(QQuickItem *parent = nullptr);

    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int elapsed() const { return m_elapsed; }
    void setElapsed(int elapsed);
    int cycle() const { return cycleMs; }

    void paint(QPainter *painter) override;

signals:
    void lineWidthChanged();
    void colorChanged();
    void elapsedChanged();

private:
    qreal m_lineWidth = 3;
    QColor m_color = Qt::black;
    int m_elapsed = 0;
};
