#include "ScreenReaderView.h"

#include <QAccessible>
#include <QQuickItem>

QList<QObject *> ScreenReaderView::heardRows(QQuickItem *list) const {
    // A list that is not itself accessible (a drop-down's) hands its rows to the nearest
    // item above it that is.
    QAccessibleInterface *heard = nullptr;
    for (QQuickItem *item = list; item && !heard; item = item->parentItem())
        heard = QAccessible::queryAccessibleInterface(item);
    QList<QObject *> rows;
    if (!heard)
        return rows;
    for (int i = 0; i < heard->childCount(); ++i) {
        QAccessibleInterface *row = heard->child(i);
        if (row && row->object() && !row->state().invisible)
            rows.append(row->object());
    }
    return rows;
}
