#include "ActionCardController.h"

#include "ControllerInput.h"
#include "StepWording.h"

ActionCardController::ActionCardController(QObject *parent)
    : QObject(parent) {}

template <typename T> void ActionCardController::setRunInput(QPointer<T> &input, T *value) {
    if (!setInput(input, value))
        return;
    emit inputsChanged();
    makeRun();
}

void ActionCardController::setSerialProvider(Selection *serialProvider) {
    setRunInput(m_serialProvider, serialProvider);
}

void ActionCardController::setInProgProvider(RunFlag *inProgProvider) {
    setRunInput(m_inProgProvider, inProgProvider);
}

void ActionCardController::setStandardOutput(QIODevice *standardOutput) {
    setRunInput(m_standardOutput, standardOutput);
}

void ActionCardController::setActions(StepList *actions) {
    if (m_actions == actions)
        return;
    setRunInput(m_actions, actions);
    emit stepsChanged();
}

void ActionCardController::setCommandProvider(CommandLog *log) {
    setRunInput(m_log, log);
}

void ActionCardController::setLabel(const QString &label) {
    if (m_label == label)
        return;
    m_label = label;
    emit inputsChanged();
}

void ActionCardController::makeRun() {
    delete m_run;
    if (m_serialProvider && m_inProgProvider && m_actions && m_log) {
        m_run = new OperationRun(*m_actions, *m_log, *m_serialProvider, *m_inProgProvider, m_standardOutput, this);
        connect(m_run, &OperationRun::changed, this, &ActionCardController::viewChanged);
    }
    emit viewChanged();
}

StepRules::StatusRow ActionCardController::status() const {
    return StepRules::statusRow(currentIndex(), failedIndex(), m_actions ? m_actions->count() : 0);
}

void ActionCardController::start() {
    if (m_run)
        m_run->start();
}

QVariantList ActionCardController::steps() const {
    QVariantList steps;
    if (m_actions) {
        for (ActionItem *item : m_actions->items())
            steps.append(QVariant::fromValue(item));
    }
    return steps;
}

namespace {
std::optional<int> percentOrNone(int percent) {
    return percent >= 0 ? std::optional<int>(percent) : std::nullopt;
}
} // namespace

QString ActionCardController::spokenRow(const QString &stepName, ProgressCardState::Value state,
                                        int percent) const {
    return StepWording::spokenRow(stepName, state, percentOrNone(percent));
}

int ActionCardController::spokenPercent(int told, int shown) const {
    return StepWording::spokenPercent(percentOrNone(told), percentOrNone(shown)).value_or(-1);
}
