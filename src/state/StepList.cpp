#include "StepList.h"

void StepList::append(ActionItem *item) {
    item->setParent(this);
    m_items.append(item);
}

QVariantList StepList::itemsForViews() const {
    QVariantList items;
    for (ActionItem *item : m_items)
        items.append(QVariant::fromValue(item));
    return items;
}
