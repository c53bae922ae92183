#include "StepOutcome.h"

#include "CommandLog.h"

void StepFailure::writeTo(CommandLog &log) const {
    switch (kind) {
    case Kind::Reason:
        log.publish(reason);
        break;
    case Kind::Error:
        log.publish(QStringLiteral("Error: ") + reason);
        break;
    case Kind::Refusal:
        log.replace(reason);
        break;
    }
    if (!advice.isEmpty())
        log.publish(advice);
}
