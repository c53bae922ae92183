#pragma once

#include "state/ActionItem.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QtQml/qqmlregistration.h>

/// A page's fixed, ordered list of steps. It owns its items.
class StepList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Step lists are built in C++")
    Q_PROPERTY(QQmlListProperty<ActionItem> items READ itemsProperty CONSTANT FINAL)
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
    QQmlListProperty<ActionItem> itemsProperty();
    QList<ActionItem *> m_items;
};
