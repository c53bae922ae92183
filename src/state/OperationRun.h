#pragma once

#include "StepList.h"
#include "StepOutcome.h"
#include "StepRules.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <optional>

class CommandLog;
class RunFlag;
class Selection;

/// One page's run of its steps: the step that runs or is due (`currentIndex`), the
/// step that failed (`failedIndex`) and whether a step is running. start() begins at
/// step 0; each step's completion writes its outcome (a failure's lines, then "> Failed
/// …, halting", or "> Completed …"), advances, and starts the
/// next step, until the first failure or the end of the list. StepRules decides which
/// step starts and what every row shows.
///
/// The run belongs to its page (OperationPage) and lives as long as it; the action
/// card shows it. A page shown again starts from pending rows through reset(). A step
/// that completes after the run is gone (at exit) is dropped: its outcome is not
/// applied, and "Error!" goes to standard output.
class OperationRun : public QObject {
    Q_OBJECT
    /// The steps in order (each an ActionItem), one row each.
    Q_PROPERTY(QVariantList steps READ stepItems CONSTANT FINAL)
    /// -1 while none.
    Q_PROPERTY(int currentIndex READ currentIndexOrMinusOne NOTIFY changed FINAL)
    Q_PROPERTY(bool running READ running NOTIFY changed FINAL)
    /// -1 while none.
    Q_PROPERTY(int failedIndex READ failedIndexOrMinusOne NOTIFY changed FINAL)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY changed FINAL)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed FINAL)
    /// The status row's look: raised once the run has ended.
    Q_PROPERTY(bool statusRaised READ statusRaised NOTIFY changed FINAL)
    Q_PROPERTY(bool statusFailed READ statusFailed NOTIFY changed FINAL)

public:
    /// The cells must outlive the run, or be gone together with it; `standardOutput`
    /// may be null.
    OperationRun(StepList &steps, CommandLog &log, Selection &serialProvider, RunFlag &inProgProvider,
                 QIODevice *standardOutput, QObject *parent = nullptr);
    ~OperationRun() override;

    StepList *steps() const { return m_steps; }
    CommandLog *log() const { return m_log; }

    QVariantList stepItems() const;
    std::optional<int> currentIndex() const { return m_current; }
    std::optional<int> failedIndex() const { return m_failed; }
    int currentIndexOrMinusOne() const { return m_current.value_or(-1); }
    int failedIndexOrMinusOne() const { return m_failed.value_or(-1); }
    bool running() const { return m_running; }
    /// Offered with a port selected, before the first run or once a run has ended.
    bool startEnabled() const;
    QString statusText() const { return status().text; }
    bool statusRaised() const { return status().raised; }
    bool statusFailed() const { return status().failed; }

    /// Every step pending, a fresh run from step 0; the log keeps earlier runs' lines.
    /// Does nothing while start is not offered.
    Q_INVOKABLE void start();
    /// The run as before its first start: every row pending without a figure, no step
    /// due, no failure. The log and the in-progress flag are left as they are. Does
    /// nothing while a step runs (page changes wait for the run then).
    void reset();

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

    StepRules::StatusRow status() const;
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
