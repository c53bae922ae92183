#pragma once

#include "FlasherRun.h"
#include "ProcessRunner.h"
#include "SingleCopy.h"
#include "StepOutcome.h"

#include <QTest>

#include <optional>

// The project's enumerations by their names where a comparison fails ("Actual: Error,
// Expected: Success", not "2" and "0"). QCOMPARE finds these by the value's type.

inline char *toString(StepFailure::Kind kind) {
    switch (kind) {
    case StepFailure::Kind::Reason:
        return qstrdup("Reason");
    case StepFailure::Kind::Error:
        return qstrdup("Error");
    case StepFailure::Kind::Refusal:
        return qstrdup("Refusal");
    }
    return qstrdup("StepFailure::Kind(?)");
}

/// "Success", or the failure's kind and what it says ("Error: No serial port is selected").
inline QString outcomeText(const StepOutcome &outcome) {
    if (outcome.ok())
        return QStringLiteral("Success");
    char *kind = toString(outcome.failure().kind);
    const QString text = QString::fromLatin1(kind) + QStringLiteral(": ") + outcome.failure().reason;
    delete[] kind;
    return text;
}

inline char *toString(const StepOutcome &outcome) {
    return qstrdup(outcomeText(outcome).toUtf8().constData());
}

inline char *toString(ProcessEnd::Kind kind) {
    switch (kind) {
    case ProcessEnd::Kind::Exited:
        return qstrdup("Exited");
    case ProcessEnd::Kind::Crashed:
        return qstrdup("Crashed");
    case ProcessEnd::Kind::FailedToStart:
        return qstrdup("FailedToStart");
    }
    return qstrdup("ProcessEnd::Kind(?)");
}

inline char *toString(SingleCopy::Claim claim) {
    switch (claim) {
    case SingleCopy::Claim::First:
        return qstrdup("First");
    case SingleCopy::Claim::Raised:
        return qstrdup("Raised");
    case SingleCopy::Claim::Unanswered:
        return qstrdup("Unanswered");
    }
    return qstrdup("SingleCopy::Claim(?)");
}

inline char *toString(FlasherRun::Kind kind) {
    return qstrdup(kind == FlasherRun::Kind::Erase ? "Erase" : "Install");
}
