#pragma once

#include "Result.h"

#include <QString>

class CommandLog;

/// Why a step stopped. The step hands it over with its completion and the runner
/// writes it into the page's log, above "> Failed …, halting"; the step itself writes
/// only the lines of its work.
struct StepFailure : Failure {
    enum class Kind {
        Reason,  ///< the reason line as it is, and the advice under it
        /// a fault the step does not word as its work's failure (a wrong setting, no port, a
        /// digest other than the one set): "Error: " and the reason
        Error,
        Refusal, ///< a server's refusal: its entry takes the place of the whole log
    };
    Kind kind = Kind::Reason;
    /// What the technician can do about it, one line under the reason; empty: nothing known.
    QString advice;

    /// Writes the failure into a page's log, as the runner does.
    void writeTo(CommandLog &log) const;

    friend bool operator==(const StepFailure &, const StepFailure &) = default;
};

/// How a step's run ended: ok(), or the StepFailure that stopped it.
class StepOutcome : public Result<void, StepFailure> {
public:
    using Result::Result;

    static StepOutcome success() { return {}; }
    /// Stopped by `failure`; `advice`, when known, says what to do about it.
    static StepOutcome failed(Failure failure, QString advice = {}) {
        return StepFailure{std::move(failure), StepFailure::Kind::Reason, std::move(advice)};
    }
    /// Stopped by an error the runner shows as "Error: <what>".
    static StepOutcome error(QString what) {
        return StepFailure{{std::move(what)}, StepFailure::Kind::Error, {}};
    }
    /// Refused by the server, whose entry replaces the log.
    static StepOutcome refused(Failure entry) {
        return StepFailure{std::move(entry), StepFailure::Kind::Refusal, {}};
    }
};
