#include "OperationRun.h"

#include "CommandLog.h"
#include "RunFlag.h"
#include "Selection.h"
#include "StandardOutput.h"

#include <QTimer>

#include <memory>

OperationRun::OperationRun(StepList &steps, CommandLog &log, Selection &serialProvider, RunFlag &inProgProvider,
                           QIODevice *standardOutput, QObject *parent)
    : QObject(parent)
    , m_steps(&steps)
    , m_log(&log)
    , m_serialProvider(&serialProvider)
    , m_inProgProvider(&inProgProvider)
    , m_standardOutput(standardOutput) {
    connect(&serialProvider, &Selection::portNameChanged, this, &OperationRun::notify);
    m_shown = {m_current, m_failed, m_running, startEnabled()};
}

OperationRun::~OperationRun() = default;

QVariantList OperationRun::stepItems() const {
    QVariantList items;
    if (m_steps) {
        for (ActionItem *item : m_steps->items())
            items.append(QVariant::fromValue(item));
    }
    return items;
}

void OperationRun::reset() {
    if (m_running)
        return;
    if (m_steps) {
        for (ActionItem *item : m_steps->items()) {
            item->setState(ProgressCardState::pending);
            item->setProgress(std::nullopt);
        }
    }
    m_current.reset();
    m_failed.reset();
    notify();
}

int OperationRun::stepCount() const {
    return m_steps ? m_steps->count() : 0;
}

bool OperationRun::startEnabled() const {
    return m_steps && m_log && m_serialProvider && m_inProgProvider &&
           StepRules::startEnabled(m_serialProvider->hasPort(), m_current, stepCount());
}

StepRules::StatusRow OperationRun::status() const {
    return StepRules::statusRow(m_current, m_failed, stepCount());
}

void OperationRun::start() {
    if (!startEnabled())
        return;
    for (ActionItem *item : m_steps->items())
        item->setState(ProgressCardState::pending);
    m_current = 0;
    m_failed.reset();
    m_inProgProvider->setInProgress(true);
    showAndStartDue();
}

void OperationRun::showAndStartDue() {
    if (!m_steps || !m_log)
        return;
    const int n = stepCount();
    for (int i = 0; i < n; ++i) {
        // Read afresh for each step: starting one sets m_running.
        const StepRules::StepDecision decision = StepRules::decide(m_current, m_running, m_failed, i);
        if (decision.start)
            startStep(i);
        else if (decision.state)
            m_steps->at(i)->setState(*decision.state);
    }
    // The start line and a step's first quiet line show at once, above its later lines.
    m_log->syncView();
    notify();
}

void OperationRun::startStep(int position) {
    ActionItem *item = m_steps->at(position);
    m_running = true;
    m_log->appendQuiet(QStringLiteral("> Starting ") + item->name());
    item->setState(ProgressCardState::inProgress);
    // A figure left from an earlier run of the step is not this run's.
    item->setProgress(std::nullopt);

    // Whether the run function is still on the stack (a completion then waits for the
    // event loop, so that the next step never starts inside this one's call), and
    // whether the step has completed already (a second result is ignored).
    struct Ticket {
        bool insideRun = true;
        bool completed = false;
    };
    auto ticket = std::make_shared<Ticket>();
    QPointer<OperationRun> run(this);
    QPointer<QIODevice> standardOutput(m_standardOutput);
    auto done = [run, standardOutput, position, ticket](StepOutcome outcome) {
        if (ticket->completed)
            return;
        ticket->completed = true;
        auto handle = [run, standardOutput, position, outcome] {
            if (run)
                run->complete(position, outcome);
            else
                writeLine(standardOutput, QStringLiteral("Error!"));
        };
        if (ticket->insideRun)
            QTimer::singleShot(0, handle);
        else
            handle();
    };
    // Reports after the completion (a tool's last lines), or once the run is gone, are
    // not the running step's.
    QPointer<ActionItem> reported(item);
    auto progress = [run, reported, ticket](std::optional<int> percent) {
        if (run && reported && !ticket->completed)
            reported->setProgress(percent);
    };
    item->run(StepContext{m_serialProvider->portName(), m_log, progress}, done);
    ticket->insideRun = false;
}

void OperationRun::complete(int position, const StepOutcome &outcome) {
    m_running = false;
    if (!m_steps || !m_log || !m_inProgProvider || position >= stepCount())
        return;
    ActionItem *item = m_steps->at(position);
    item->setProgress(std::nullopt);
    const int n = stepCount();
    if (outcome.ok()) {
        m_log->publish(QStringLiteral("> Completed ") + item->name());
        item->setState(ProgressCardState::done);
        m_current = position + 1;
    } else {
        // Whatever stopped the step, the run ends as a failure of that step, so that
        // the card never stays locked on a step that has stopped.
        outcome.failure().writeTo(*m_log);
        m_log->publish(QStringLiteral("> Failed ") + item->name() + QStringLiteral(", halting"));
        m_failed = position;
        item->setState(ProgressCardState::fail);
        m_current = n;
    }
    if (m_current == n)
        m_inProgProvider->setInProgress(false);
    showAndStartDue();
}

void OperationRun::notify() {
    const Snapshot now{m_current, m_failed, m_running, startEnabled()};
    if (now == m_shown)
        return;
    m_shown = now;
    emit changed();
}
