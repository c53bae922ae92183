#include "StepList.h"

void StepList::append(ActionItem *item) {
    item->setParent(this);
    m_items.append(item);
}
