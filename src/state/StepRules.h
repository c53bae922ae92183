#pragma once

#include "ProgressCardState.h"

#include <QString>

#include <optional>

/// The action card's decisions, as pure functions of its run state, so that each can
/// be checked case by case. Positions are indices into the card's step list; none
/// is std::nullopt.
namespace StepRules {

/// What one pass of the card does with the step at one position.
struct StepDecision {
    bool start = false;                            ///< start the step now (it then shows inProgress)
    std::optional<ProgressCardState::Value> state; ///< the state to set; none leaves it as it is

    friend bool operator==(const StepDecision &, const StepDecision &) = default;
};

/// The first matching rule wins: the step at `current` starts when nothing runs; the
/// running step shows inProgress; the failed step fails; steps before a failure, or
/// (without a failure) up to `current`, are done; everything else stays as it is.
StepDecision decide(std::optional<int> current, bool running, std::optional<int> failed, int position);

/// Start is offered with a port selected, before the first run or after a run ended.
bool startEnabled(bool portSelected, std::optional<int> current, int stepCount);

/// The status row under the steps.
struct StatusRow {
    QString text; ///< "Failed" after a failure, otherwise "Complete"
    bool raised;  ///< the run has ended (shown with the inProgress look)
    bool failed;

    friend bool operator==(const StatusRow &, const StatusRow &) = default;
};
StatusRow statusRow(std::optional<int> current, std::optional<int> failed, int stepCount);

} // namespace StepRules
