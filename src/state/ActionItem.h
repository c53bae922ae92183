#pragma once

#include "ProgressCardState.h"
#include "StepOutcome.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CommandLog;

/// What a step's run function receives: the port selected when the step started and
/// the command log of the page that runs it. Everything else a step needs is bound in
/// when its list is built.
struct StepContext {
    QString portName;
    CommandLog *log = nullptr;
};

/// One step of an operation list. The lists are program-wide, so an item's state
/// outlives the card that set it until another card writes it again.
class ActionItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT FINAL)
    Q_PROPERTY(QString icon READ icon CONSTANT FINAL)
    Q_PROPERTY(ProgressCardState::Value displayState READ displayState NOTIFY stateChanged FINAL)

public:
    using Completion = std::function<void(StepOutcome)>;
    /// Starts the step's work; must call the completion exactly once, later, on the event loop.
    using RunFunction = std::function<void(const StepContext &, Completion)>;

    ActionItem(QString name, QString icon, RunFunction run, QObject *parent = nullptr);

    QString name() const { return m_name; }
    QString icon() const { return m_icon; }

    /// None until the step is first run.
    std::optional<ProgressCardState::Value> state() const { return m_state; }
    void setState(ProgressCardState::Value state);
    /// The state as shown: none counts as pending.
    ProgressCardState::Value displayState() const { return m_state.value_or(ProgressCardState::pending); }

    void run(const StepContext &context, Completion done) const;

signals:
    void stateChanged();

private:
    QString m_name;
    QString m_icon;
    RunFunction m_run;
    std::optional<ProgressCardState::Value> m_state;
};
