#include "state/StepList.h"

void StepList::append(ActionItem *item) {
    item->setParent(this);
    m_items.append(item);
}

QQmlListProperty<ActionItem> StepList::itemsProperty() {
    return QQmlListProperty<ActionItem>(this, &m_items);
}
