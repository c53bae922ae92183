#pragma once

#include "StepList.h"
#include "StepOutcome.h"
#include "StepRules.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>

#include <optional>

class CommandLog;
class RunFlag;
class Selection;

/// One page's run of its steps, as long as its card is shown: the step that runs or
/// is due (`currentIndex`), the step that failed (`failedIndex`) and whether a step is
/// running. start() begins at step 0; each step's completion writes its outcome line,
/// advances, and starts the next step, until the first failure or the end of the list.
/// StepRules decides which step starts and what every row shows.
///
/// The run belongs to its card. When it goes, its steps show pending again (the lists
/// are shared with the next card of the page), and a step that completes afterwards
/// is dropped: its outcome is not applied, and "Error!" goes to standard output.
class OperationRun : public QObject {
    Q_OBJECT

public:
    /// The cells must outlive the run, or be gone together with it; `standardOutput`
    /// may be null.
    OperationRun(StepList &steps, CommandLog &log, Selection &serialProvider, RunFlag &inProgProvider,
                 QIODevice *standardOutput, QObject *parent = nullptr);
    ~OperationRun() override;

    StepList *steps() const { return m_steps; }
    CommandLog *log() const { return m_log; }

    std::optional<int> currentIndex() const { return m_current; }
    std::optional<int> failedIndex() const { return m_failed; }
    bool running() const { return m_running; }
    /// Offered with a port selected, before the first run or once a run has ended.
    bool startEnabled() const;
    StepRules::StatusRow status() const;

    /// Every step pending, a fresh run from step 0; the log keeps earlier runs' lines.
    /// Does nothing while start is not offered.
    void start();

signals:
    /// Something the card shows changed: the indices, running, or startEnabled.
    void changed();

private:
    struct Snapshot {
        std::optional<int> current;
        std::optional<int> failed;
        bool running = false;
        bool startEnabled = false;
        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };

    int stepCount() const;
    /// Sets every row by the rules and starts the step that is due.
    void showAndStartDue();
    void startStep(int position);
    void complete(int position, const StepOutcome &outcome);
    void notify();

    QPointer<StepList> m_steps;
    QPointer<CommandLog> m_log;
    QPointer<Selection> m_serialProvider;
    QPointer<RunFlag> m_inProgProvider;
    QPointer<QIODevice> m_standardOutput;

    std::optional<int> m_current;
    std::optional<int> m_failed;
    bool m_running = false;
    Snapshot m_shown;
};
