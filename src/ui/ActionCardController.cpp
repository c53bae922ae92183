#include "ActionCardController.h"

#include "ControllerInput.h"
#include "StandardOutput.h"

#include <QTimer>

#include <memory>

namespace {
// One run of one step: whether its run function is still on the stack (a completion
// then waits for the event loop), and whether it has completed already.
struct RunTicket {
    bool insideRun = true;
    bool completed = false;
};
} // namespace

ActionCardController::ActionCardController(QObject *parent)
    : QObject(parent) {}

ActionCardController::~ActionCardController() {
    // The steps are shared with any later card of the same page, which must find
    // them pending. The log and the in-progress flag are left as they are.
    if (m_actions) {
        for (ActionItem *item : m_actions->items())
            item->setState(ProgressCardState::pending);
    }
}

void ActionCardController::setSelection(Selection *selection) {
    if (!setInput(m_selection, selection, &Selection::portNameChanged, this,
                  &ActionCardController::notifyView))
        return;
    emit inputsChanged();
    notifyView();
}

void ActionCardController::setRunFlag(RunFlag *runFlag) {
    if (!setInput(m_runFlag, runFlag))
        return;
    emit inputsChanged();
    notifyView();
}

void ActionCardController::setStandardOutput(QIODevice *standardOutput) {
    if (setInput(m_standardOutput, standardOutput))
        emit inputsChanged();
}

void ActionCardController::setActions(StepList *actions) {
    if (m_actions == actions)
        return;
    m_actions = actions;
    emit inputsChanged();
    apply();
}

void ActionCardController::setCommandProvider(CommandLog *log) {
    if (m_log == log)
        return;
    disconnect(m_logConnection);
    m_log = log;
    if (m_log)
        m_logConnection = connect(m_log, &CommandLog::changed, this, &ActionCardController::apply);
    emit inputsChanged();
    apply();
}

void ActionCardController::setLabel(const QString &label) {
    if (m_label == label)
        return;
    m_label = label;
    emit inputsChanged();
}

int ActionCardController::stepCount() const {
    return m_actions ? m_actions->count() : 0;
}

bool ActionCardController::startEnabled() const {
    return m_selection && m_runFlag && m_actions && m_log &&
           StepRules::startEnabled(m_selection->hasPort(), m_current, stepCount());
}

StepRules::StatusRow ActionCardController::status() const {
    return StepRules::statusRow(m_current, m_failed, stepCount());
}

void ActionCardController::start() {
    if (!startEnabled())
        return;
    // The log is kept: a page's log holds every run until the user clears it.
    holdPasses([this] {
        for (ActionItem *item : m_actions->items())
            item->setState(ProgressCardState::pending);
        m_current = 0;
        m_failed.reset();
        m_runFlag->setInProgress(true);
    });
}

void ActionCardController::holdPasses(const std::function<void()> &update) {
    // A line published inside an update notifies the log's watchers, us included;
    // a pass at that point would see a half-applied state (a completed step not yet
    // advanced past, so due again). Such passes wait for the update to finish.
    ++m_heldPasses;
    update();
    --m_heldPasses;
    apply();
}

void ActionCardController::apply() {
    if (m_heldPasses > 0 || m_applying) {
        m_applyAgain = true;
        return;
    }
    if (!m_actions || !m_log || !m_selection || !m_runFlag)
        return;
    m_applying = true;
    do {
        m_applyAgain = false;
        const int n = stepCount();
        for (int i = 0; i < n; ++i) {
            // Read afresh for each step: starting one sets m_running.
            const StepRules::StepDecision decision = StepRules::decide(m_current, m_running, m_failed, i);
            if (decision.start)
                startStep(i);
            else if (decision.state)
                m_actions->at(i)->setState(*decision.state);
        }
    } while (m_applyAgain);
    m_applying = false;
    // Quiet lines written during the pass (the start line, a step's first line)
    // show now, as the card's rebuild shows them.
    m_log->syncView();
    notifyView();
}

void ActionCardController::startStep(int position) {
    ActionItem *item = m_actions->at(position);
    m_running = true;
    m_log->appendQuiet(QStringLiteral("> Starting ") + item->name());
    item->setState(ProgressCardState::inProgress);

    auto ticket = std::make_shared<RunTicket>();
    QPointer<ActionCardController> card(this);
    QPointer<QIODevice> standardOutput(m_standardOutput);
    auto done = [card, standardOutput, position, ticket](StepOutcome outcome) {
        if (ticket->completed)
            return; // a run function must complete once; a second result is ignored
        ticket->completed = true;
        auto handle = [card, standardOutput, position, outcome] {
            complete(card, standardOutput, position, outcome);
        };
        if (ticket->insideRun)
            QTimer::singleShot(0, handle);
        else
            handle();
    };
    item->run(StepContext{m_selection->portName(), m_log}, done);
    ticket->insideRun = false;
}

void ActionCardController::complete(const QPointer<ActionCardController> &card,
                                    const QPointer<QIODevice> &standardOutput, int position,
                                    const StepOutcome &outcome) {
    if (card)
        card->m_running = false;
    setStateProtected(card, standardOutput, [position, outcome](ActionCardController &self) {
        self.applyOutcome(position, outcome);
    });
}

void ActionCardController::setStateProtected(const QPointer<ActionCardController> &card,
                                             const QPointer<QIODevice> &standardOutput,
                                             const std::function<void(ActionCardController &)> &update) {
    if (!card) {
        writeLine(standardOutput, QStringLiteral("Error!"));
        return;
    }
    ActionCardController &self = *card;
    self.holdPasses([&] { update(self); });
}

void ActionCardController::applyOutcome(int position, const StepOutcome &outcome) {
    if (!m_actions || !m_log || !m_runFlag || position >= stepCount())
        return;
    ActionItem *item = m_actions->at(position);
    const int n = stepCount();
    if (outcome.succeeded()) {
        m_log->publish(QStringLiteral("> Completed ") + item->name());
        item->setState(ProgressCardState::done);
    } else {
        // An error the step did not turn into a failure itself still ends the run as
        // a failure, so that the card never stays locked on a step that has stopped.
        if (outcome.isError())
            m_log->publish(QStringLiteral("Error: ") + outcome.message);
        m_log->publish(QStringLiteral("> Failed ") + item->name() + QStringLiteral(", halting"));
        m_failed = position;
        item->setState(ProgressCardState::fail);
        m_current = n;
    }
    if (m_current && *m_current != n)
        ++*m_current;
    if (m_current == n)
        m_runFlag->setInProgress(false);
}

void ActionCardController::notifyView() {
    const ViewSnapshot now{m_current, m_failed, m_running, startEnabled()};
    if (now == m_shown)
        return;
    m_shown = now;
    emit viewChanged();
}
