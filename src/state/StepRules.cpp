#include "StepRules.h"

namespace StepRules {

StepDecision decide(std::optional<int> current, bool running, std::optional<int> failed, int position) {
    if (current == position && !running)
        return {true, ProgressCardState::inProgress};
    if (running && current == position)
        return {false, ProgressCardState::inProgress};
    if (failed && *failed == position)
        return {false, ProgressCardState::fail};
    if (failed && *failed > position)
        return {false, ProgressCardState::done};
    if (!failed && position <= current.value_or(-1))
        return {false, ProgressCardState::done};
    return {};
}

bool startEnabled(bool portSelected, std::optional<int> current, int stepCount) {
    return portSelected && (!current || *current == stepCount);
}

StatusRow statusRow(std::optional<int> current, std::optional<int> failed, int stepCount) {
    return {failed ? QStringLiteral("Failed") : QStringLiteral("Complete"), current == stepCount,
            failed.has_value()};
}

} // namespace StepRules
