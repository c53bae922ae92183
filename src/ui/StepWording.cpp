#include "StepWording.h"

namespace StepWording {

QString spokenState(ProgressCardState::Value state) {
    switch (state) {
    case ProgressCardState::pending:
        return QStringLiteral("pending");
    case ProgressCardState::inProgress:
        return QStringLiteral("in progress");
    case ProgressCardState::done:
        return QStringLiteral("done");
    case ProgressCardState::fail:
        return QStringLiteral("failed");
    }
    return {};
}

QString spokenRow(const QString &stepName, ProgressCardState::Value state) {
    return stepName + QStringLiteral(", ") + spokenState(state);
}

} // namespace StepWording
