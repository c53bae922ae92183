#pragma once

#include "ProgressCardState.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// How the views put a step's state into words.
namespace StepWording {

/// The state as a screen reader says it: "pending", "in progress", "done", "failed".
QString spokenState(ProgressCardState::Value state);

/// A step row as a screen reader says it: "Download Files, done"; a running step that
/// knows how far it is adds that: "Install Firmware, in progress, 42 percent".
QString spokenRow(const QString &stepName, ProgressCardState::Value state,
                  std::optional<int> percent = std::nullopt);

/// The figure a screen reader is told of a row, given the one it was told last (none:
/// none yet) and the one the row shows now: it changes only once the shown figure has
/// moved 10 points or more from it, so that a reader is not flooded with every point.
/// None while the row shows none.
std::optional<int> spokenPercent(std::optional<int> told, std::optional<int> shown);

} // namespace StepWording

/// StepWording as the views reach it, the singleton `StepWording`; a figure of -1 is none.
class StepWordingForViews : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(StepWording)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString spokenRow(const QString &stepName, ProgressCardState::Value state, int percent = -1) const;
    Q_INVOKABLE int spokenPercent(int told, int shown) const;
};
