/*
 * Holds a step's state and passes its work to the stored run function.
 */
#include "ActionItem.h"

ActionItem::ActionItem(QString name, QString icon, RunFunction run, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_icon(std::move(icon))
    , m_run(std::move(run)) {}

void ActionItem::setState(ProgressCardState::Value state) {
    // An unset state equals no value, so the first write notifies even when it is pending.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void ActionItem::run(const StepContext &context, Completion done) const {
    m_run(context, std::move(done));
}
