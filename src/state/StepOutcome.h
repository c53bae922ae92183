#pragma once

#include <QString>

/// How a step's run ended: success, an ordinary failure, or an error the step did not
/// turn into a failure itself (the runner still treats it as a failure of that step).
struct StepOutcome {
    enum class Kind { Success, Failure, Error };

    Kind kind = Kind::Failure;
    QString message; ///< Only for Kind::Error: what went wrong, for the log.

    static StepOutcome success() { return {Kind::Success, {}}; }
    static StepOutcome failure() { return {Kind::Failure, {}}; }
    static StepOutcome error(QString what) { return {Kind::Error, std::move(what)}; }

    bool succeeded() const { return kind == Kind::Success; }
    bool isError() const { return kind == Kind::Error; }
};
