#include "ActionItem.h"

ActionItem::ActionItem(QString key, QString name, RunFunction run, QObject *parent)
    : QObject(parent)
    , m_key(std::move(key))
    , m_name(std::move(name))
    , m_run(std::move(run)) {
    m_progressDue.setSingleShot(true);
    connect(&m_progressDue, &QTimer::timeout, this, &ActionItem::showProgress);
}

void ActionItem::setState(ProgressCardState::Value state) {
    // An unset state equals no value, so the first write notifies even when it is pending.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void ActionItem::setProgress(std::optional<int> percent) {
    m_progress = percent;
    if (m_progress == m_shownProgress) {
        m_progressDue.stop();
        return;
    }
    // A tool prints a progress line per block, a download reports every packet: the
    // views redraw the row for at most one figure per interval.
    const qint64 since = m_sinceShown.isValid() ? m_sinceShown.elapsed() : progressInterval;
    if (!m_progress || since >= progressInterval)
        showProgress();
    else if (!m_progressDue.isActive())
        m_progressDue.start(int(progressInterval - since));
}

void ActionItem::showProgress() {
    m_progressDue.stop();
    if (m_progress == m_shownProgress)
        return;
    m_shownProgress = m_progress;
    m_sinceShown.start();
    emit progressChanged();
}

void ActionItem::run(const StepContext &context, Completion done) const {
    m_run(context, std::move(done));
}
