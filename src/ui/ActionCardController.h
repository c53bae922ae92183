#pragma once

#include "CommandLog.h"
#include "RunFlag.h"
#include "Selection.h"
#include "StepList.h"
#include "StepOutcome.h"
#include "StepRules.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

/// Runs one page's steps in order and holds the action card's view state.
///
/// It has no loop of its own: apply() walks the steps and, by StepRules::decide(),
/// starts the one due and sets each row's state. apply() runs after start(), after
/// every completion and whenever the page's log gets a new value, so extra passes
/// are harmless and exactly one step runs at a time.
///
/// Destroying the controller (the card goes away) sets every step back to pending.
class ActionCardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The program's port selection: start needs a port, and each step gets its name.
    Q_PROPERTY(Selection *selection READ selection WRITE setSelection NOTIFY inputsChanged REQUIRED FINAL)
    /// The program's in-progress flag, set while this card runs.
    Q_PROPERTY(RunFlag *runFlag READ runFlag WRITE setRunFlag NOTIFY inputsChanged REQUIRED FINAL)
    /// Where a completion that outlived its card is reported.
    Q_PROPERTY(QIODevice *standardOutput READ standardOutput WRITE setStandardOutput NOTIFY inputsChanged
                   REQUIRED FINAL)
    Q_PROPERTY(StepList *actions READ actions WRITE setActions NOTIFY inputsChanged FINAL)
    Q_PROPERTY(
        CommandLog *commandProvider READ commandProvider WRITE setCommandProvider NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY inputsChanged FINAL)

    /// -1 while none.
    Q_PROPERTY(int currentIndex READ currentIndexOrMinusOne NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool running READ running NOTIFY viewChanged FINAL)
    /// -1 while none.
    Q_PROPERTY(int failedIndex READ failedIndexOrMinusOne NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString statusText READ statusText NOTIFY viewChanged FINAL)
    /// The status row's look: raised once the run has ended.
    Q_PROPERTY(bool statusRaised READ statusRaised NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool statusFailed READ statusFailed NOTIFY viewChanged FINAL)

public:
    explicit ActionCardController(QObject *parent = nullptr);
    ~ActionCardController() override;

    Selection *selection() const { return m_selection; }
    void setSelection(Selection *selection);
    RunFlag *runFlag() const { return m_runFlag; }
    void setRunFlag(RunFlag *runFlag);
    QIODevice *standardOutput() const { return m_standardOutput; }
    void setStandardOutput(QIODevice *standardOutput);
    StepList *actions() const { return m_actions; }
    void setActions(StepList *actions);
    CommandLog *commandProvider() const { return m_log; }
    void setCommandProvider(CommandLog *log);
    QString label() const { return m_label; }
    void setLabel(const QString &label);

    std::optional<int> currentIndex() const { return m_current; }
    std::optional<int> failedIndex() const { return m_failed; }
    int currentIndexOrMinusOne() const { return m_current.value_or(-1); }
    int failedIndexOrMinusOne() const { return m_failed.value_or(-1); }
    bool running() const { return m_running; }
    bool startEnabled() const;
    QString statusText() const { return status().text; }
    bool statusRaised() const { return status().raised; }
    bool statusFailed() const { return status().failed; }

    /// The start button: every step pending, a fresh run from step 0. Does nothing
    /// while start is not offered.
    Q_INVOKABLE void start();
    /// One pass of the rules over every step; starts the step that is due.
    void apply();

signals:
    void inputsChanged();
    void viewChanged();

private:
    struct ViewSnapshot {
        std::optional<int> current;
        std::optional<int> failed;
        bool running = false;
        bool startEnabled = false;
        friend bool operator==(const ViewSnapshot &, const ViewSnapshot &) = default;
    };

    int stepCount() const;
    StepRules::StatusRow status() const;
    void holdPasses(const std::function<void()> &update);
    void startStep(int position);
    static void complete(const QPointer<ActionCardController> &card,
                         const QPointer<QIODevice> &standardOutput, int position, const StepOutcome &outcome);
    void applyOutcome(int position, const StepOutcome &outcome);
    void notifyView();
    /// Runs the update and a pass of the rules while the controller exists; prints
    /// "Error!" instead when it is gone.
    static void setStateProtected(const QPointer<ActionCardController> &card,
                                  const QPointer<QIODevice> &standardOutput,
                                  const std::function<void(ActionCardController &)> &update);

    QPointer<Selection> m_selection;
    QPointer<RunFlag> m_runFlag;
    QPointer<QIODevice> m_standardOutput;
    QPointer<StepList> m_actions;
    QPointer<CommandLog> m_log;
    QMetaObject::Connection m_logConnection;
    QString m_label;

    std::optional<int> m_current;
    std::optional<int> m_failed;
    bool m_running = false;

    int m_heldPasses = 0;
    bool m_applying = false;
    bool m_applyAgain = false;
    ViewSnapshot m_shown;
};
