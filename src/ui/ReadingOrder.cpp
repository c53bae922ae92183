#include "ReadingOrder.h"

#include <QQuickItem>
#include <QVariant>

void ReadingOrder::place(QQuickItem *row) {
    if (!row || !row->parentItem())
        return;
    const int index = row->property("index").toInt();
    QQuickItem *before = nullptr; // the first row with a higher index
    QQuickItem *last = nullptr;   // the last row
    const QList<QQuickItem *> siblings = row->parentItem()->childItems();
    for (QQuickItem *sibling : siblings) {
        if (sibling == row)
            continue;
        const QVariant siblingIndex = sibling->property("index");
        if (!siblingIndex.isValid())
            continue;
        if (!before && siblingIndex.toInt() > index)
            before = sibling;
        last = sibling;
    }
    if (before)
        row->stackBefore(before);
    else if (last)
        row->stackAfter(last);
}
