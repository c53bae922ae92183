#include "StepWording.h"

#include <cstdlib>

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

QString spokenRow(const QString &stepName, ProgressCardState::Value state, std::optional<int> percent) {
    QString row = stepName + QStringLiteral(", ") + spokenState(state);
    if (state == ProgressCardState::inProgress && percent)
        row += QStringLiteral(", %1 percent").arg(*percent);
    return row;
}

std::optional<int> spokenPercent(std::optional<int> told, std::optional<int> shown) {
    if (!shown || !told)
        return shown;
    return std::abs(*shown - *told) >= 10 ? shown : told;
}

} // namespace StepWording

namespace {
std::optional<int> percentOrNone(int percent) {
    return percent >= 0 ? std::optional<int>(percent) : std::nullopt;
}
} // namespace

QString StepWordingForViews::spokenRow(const QString &stepName, ProgressCardState::Value state,
                                       int percent) const {
    return StepWording::spokenRow(stepName, state, percentOrNone(percent));
}

int StepWordingForViews::spokenPercent(int told, int shown) const {
    return StepWording::spokenPercent(percentOrNone(told), percentOrNone(shown)).value_or(-1);
}
