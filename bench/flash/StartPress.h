#pragma once

#include <QString>

class OperationRun;
class FlashPageWindow;
class QQuickItem;

/// A run of the "Flash" page started as a technician starts it: a press of the
/// visible start button, timed to the run's "Complete" and to the frame showing it.
namespace StartPress {

/// The visible item of that object name under `item` (itself included), or null.
QQuickItem *findVisibleItem(QQuickItem *item, const QString &objectName);

struct PageRun {
    double toCompleteSeconds = -1;
    double toPaintedSeconds = -1;
};

/// Presses the start button and waits for the run's end and the frame after it.
PageRun pressStart(FlashPageWindow &page, OperationRun *card, QQuickItem *button);

} // namespace StartPress
