#pragma once

#include "ProgressCardState.h"

#include <QString>

/// How the views put a step's state into words.
namespace StepWording {

/// The state as a screen reader says it: "pending", "in progress", "done", "failed".
QString spokenState(ProgressCardState::Value state);

/// A step row as a screen reader says it: "Download Files, done".
QString spokenRow(const QString &stepName, ProgressCardState::Value state);

} // namespace StepWording
