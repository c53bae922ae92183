#pragma once

#include "ActionItem.h"

#include <QTimer>

/// Completes a step on the next turn of the event loop: a run function never calls
/// its completion before it has returned, even when it fails at once.
inline void completeLater(ActionItem::Completion done, StepOutcome outcome) {
    QTimer::singleShot(0, [done = std::move(done), outcome = std::move(outcome)] { done(outcome); });
}
