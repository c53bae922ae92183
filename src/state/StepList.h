#pragma once

#include "ActionItem.h"

#include <QList>
#include <QObject>
#include <QObjectList>
#include <QVariantList>

/// A page's fixed, ordered list of steps. It owns its items, and the work its steps
/// have going (downloads, runs of the flashing tool) as children of runs().
class StepList : public QObject {
    Q_OBJECT
    /// The items in order (each an ActionItem), for the views.
    Q_PROPERTY(QVariantList items READ itemsForViews CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)

public:
    explicit StepList(QObject *parent = nullptr);

    /// Takes ownership of the item.
    void append(ActionItem *item);
    const QList<ActionItem *> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    ActionItem *at(int index) const { return m_items.at(index); }

    /// The owner of this list's step runs: a run is its child from its start until it
    /// deletes itself after completing, so deleting the list ends every run still going.
    QObject *runs() const { return m_runs; }
    /// The runs still going (or just completed and about to delete themselves).
    QObjectList liveRuns() const { return m_runs->children(); }

private:
    QVariantList itemsForViews() const;

    QList<ActionItem *> m_items;
    QObject *m_runs;
};
