#pragma once

#include <QObject>
#include <QString>

/// Display state of a step row or of the status row.
namespace ProgressCardState {
Q_NAMESPACE

// The names are lower case because their text form ("ProgressCardState.pending")
// is part of what the program shows. QML reads an enumeration's values only under
// capitalised keys, so the views compare with the second spelling of the same values;
// the text form keeps the first.
enum Value {
    pending,
    inProgress,
    done,
    fail,
    Pending = pending,
    InProgress = inProgress,
    Done = done,
    Fail = fail,
};
Q_ENUM_NS(Value)

/// The bare value name ("pending", "inProgress", "done", "fail"), as the views use it.
QString name(Value value);
} // namespace ProgressCardState
