#include "StepList.h"

StepList::StepList(QObject *parent)
    : QObject(parent)
    , m_runs(new QObject(this)) {}

void StepList::append(ActionItem *item) {
    item->setParent(this);
    m_items.append(item);
}

QObjectList StepList::itemObjects() const {
    return QObjectList(m_items.cbegin(), m_items.cend());
}
