#pragma once

#include <QObject>
#include <QString>

/// Display state of a step row or of the status row.
namespace ProgressCardState {
Q_NAMESPACE

// The names are lower case because their text form ("ProgressCardState.pending")
// is part of what the program shows; QML compares them through stateName().
enum Value { pending, inProgress, done, fail };
Q_ENUM_NS(Value)

/// The bare value name ("pending", "inProgress", "done", "fail"), as the views use it.
QString name(Value value);
/// The state in plain words, as a screen reader says it: "pending", "in progress",
/// "done", "failed".
QString spokenName(Value value);
} // namespace ProgressCardState
