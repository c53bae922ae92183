#pragma once

#include "ActionItem.h"
#include "StepOutcome.h"

#include <optional>

class StepList;

/// The step of that name in the list, or null.
ActionItem *findStep(const StepList *steps, const QString &name);

/// Runs one step and waits (up to a minute) for its completion; a failure is written
/// into the context's log as the runner writes it. A step that completes more than
/// once comes back as an error outcome naming that fault; no completion at all comes
/// back as no value.
std::optional<StepOutcome> runStepAndWait(const ActionItem &step, const StepContext &context);
