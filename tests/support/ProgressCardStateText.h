#pragma once

#include "ProgressCardState.h"

#include <QString>

namespace ProgressCardState {
/// "ProgressCardState." followed by the value's name: the text form of a state.
inline QString toString(Value value) {
    return QStringLiteral("ProgressCardState.") + name(value);
}
} // namespace ProgressCardState
