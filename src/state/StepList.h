#pragma once

#include "ActionItem.h"

#include <QList>
#include <QObject>
#include <QVariantList>

/// A page's fixed, ordered list of steps. It owns its items.
class StepList : public QObject {
    Q_OBJECT
    /// The items in order (each an ActionItem), for the views.
    Q_PROPERTY(QVariantList items READ itemsForViews CONSTANT FINAL)
    Q_PROPERTY(int count READ count CONSTANT FINAL)

public:
    explicit StepList(QObject *parent = nullptr)
        : QObject(parent) {}

    /// Takes ownership of the item.
    void append(ActionItem *item);
    const QList<ActionItem *> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    ActionItem *at(int index) const { return m_items.at(index); }

private:
    QVariantList itemsForViews() const;

    QList<ActionItem *> m_items;
};
