#pragma once

#include "ProgressCardState.h"
#include "StepOutcome.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class CommandLog;

/// Where a running step tells how far it is: a whole percentage, or none while it
/// cannot tell.
using ProgressReport = std::function<void(std::optional<int> percent)>;

/// What a step's run function receives: the port selected when the step started, the
/// command log of the page that runs it, and where it reports its progress (empty:
/// nobody asks). Everything else a step needs is bound in when its list is built.
struct StepContext {
    QString portName;
    CommandLog *log = nullptr;
    ProgressReport progress;
};

/// One step of an operation list, with the state its page's run last gave it.
class ActionItem : public QObject {
    Q_OBJECT
    /// Which step this is ("eraseChip"), for the views to pick its glyph; never shown.
    Q_PROPERTY(QString key READ key CONSTANT FINAL)
    Q_PROPERTY(QString name READ name CONSTANT FINAL)
    Q_PROPERTY(ProgressCardState::Value displayState READ displayState NOTIFY stateChanged FINAL)
    /// How far the step is while it runs, in whole percent; -1 while it cannot tell.
    Q_PROPERTY(int progress READ progressOrMinusOne NOTIFY progressChanged FINAL)

public:
    using Completion = std::function<void(StepOutcome)>;
    /// Starts the step's work; calls the completion exactly once, at once or later. The
    /// runner (OperationRun) handles a completion that comes inside this call on the next
    /// turn of the event loop, so a step never needs to put its own off.
    using RunFunction = std::function<void(const StepContext &, Completion)>;

    ActionItem(QString key, QString name, RunFunction run, QObject *parent = nullptr);

    QString key() const { return m_key; }
    QString name() const { return m_name; }

    void setState(ProgressCardState::Value state);
    /// The state as shown: a step not run yet shows pending.
    ProgressCardState::Value displayState() const { return m_state.value_or(ProgressCardState::pending); }

    /// The step's progress as the views have it: a new figure reaches them at most
    /// every progressInterval, the last one of a burst once that has passed; none
    /// reaches them at once.
    std::optional<int> progress() const { return m_shownProgress; }
    int progressOrMinusOne() const { return m_shownProgress.value_or(-1); }
    void setProgress(std::optional<int> percent);
    static constexpr int progressInterval = 100; // ms: ten figures a second at most

    void run(const StepContext &context, Completion done) const;

signals:
    void stateChanged();
    void progressChanged();

private:
    void showProgress();

    QString m_key;
    QString m_name;
    RunFunction m_run;
    /// None until the step is first run.
    std::optional<ProgressCardState::Value> m_state;

    std::optional<int> m_progress;
    std::optional<int> m_shownProgress;
    QElapsedTimer m_sinceShown;
    QTimer m_progressDue;
};
