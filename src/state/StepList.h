#pragma once

#include "ActionItem.h"

#include <QList>
#include <QObject>

/// A page's fixed, ordered list of steps. It owns its items.
class StepList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count CONSTANT FINAL)

public:
    explicit StepList(QObject *parent = nullptr)
        : QObject(parent) {}

    /// Takes ownership of the item.
    void append(ActionItem *item);
    const QList<ActionItem *> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    Q_INVOKABLE ActionItem *at(int index) const { return m_items.at(index); }

private:
    QList<ActionItem *> m_items;
};
