/*
 * Clicks a button in the real window and measures two times from the click: until the run reports
 * completion, and until a frame showing it has been swapped. The first is taken in the card's
 * change signal, the second in handlers that may run on the render thread, hence the atomics. The
 * frame handlers act in sequence: completion, then a synchronization, then a swap.
 */
#include "StartPress.h"

#include "OperationRun.h"
#include "FlashPageWindow.h"
#include "ServedRun.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <atomic>

namespace StartPress {

// Searches depth first and returns the first match. A hidden item ends the search of its whole
// subtree, so a same-named item on a page that is not shown is passed over.
QQuickItem *findVisibleItem(QQuickItem *item, const QString &objectName) {
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findVisibleItem(child, objectName))
            return found;
    return nullptr;
}

PageRun pressStart(FlashPageWindow &page, OperationRun *card, QQuickItem *button) {
    PageRun result;
    QQuickWindow *window = page.window();
    QElapsedTimer timer;
    // Read on the render thread as well.
    std::atomic<bool> complete = false;
    const QMetaObject::Connection watching =
        QObject::connect(card, &OperationRun::changed, card, [&] {
            // The signal can come again after completion; the flag keeps the first time.
            if (!complete && !card->running() && card->statusText() == QLatin1String("Complete")) {
                complete = true;
                result.toCompleteSeconds = timer.nsecsElapsed() / 1e9;
            }
        });
    // On the render thread. A frame shows "Complete" when its scene was taken over
    // (synchronized, with this thread held) after the run completed; a frame being
    // drawn at that moment does not, so its swap does not count.
    std::atomic<bool> syncedAfterComplete = false;
    // -1 means no such frame yet. The exchange succeeds only from -1, so later swaps do not
    // replace the first time.
    std::atomic<qint64> paintedNs = -1;
    const QMetaObject::Connection syncing = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            if (complete)
                syncedAfterComplete = true;
        },
        Qt::DirectConnection);
    const QMetaObject::Connection painting = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            qint64 none = -1;
            if (syncedAfterComplete)
                paintedNs.compare_exchange_strong(none, timer.nsecsElapsed());
        },
        Qt::DirectConnection);
    // The click needs window coordinates: a 100 by 40 button whose corner is at (200, 300) is
    // clicked at (250, 320).
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    timer.start();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
    // The times are stamped in the handlers, so the 20 ms polling does not round them. A failed
    // run ends the wait early; without a painted frame, toPaintedSeconds keeps its initial value.
    ServedRun::waitFor([&] { return paintedNs >= 0 || (!card->running() && card->statusFailed()); }, 60'000);
    // The handlers refer to this function's locals, so they must be gone before it returns.
    QObject::disconnect(watching);
    QObject::disconnect(syncing);
    QObject::disconnect(painting);
    if (paintedNs >= 0)
        result.toPaintedSeconds = paintedNs / 1e9;
    if (card->statusFailed())
        qCritical("the run failed: %s", qPrintable(card->statusText()));
    return result;
}

} // namespace StartPress
