#pragma once

#include "FlasherRun.h"
#include "ProcessRunner.h"
#include "SingleCopy.h"
#include "StepOutcome.h"

#include <QTest>

#include <optional>

// The project's enumerations by their names where a comparison fails ("Actual: Error,
// Expected: Success", not "2" and "0"). QCOMPARE finds these by the value's type.

inline char *toString(StepOutcome::Kind kind) {
    switch (kind) {
    case StepOutcome::Kind::Success:
        return qstrdup("Success");
    case StepOutcome::Kind::Failure:
        return qstrdup("Failure");
    case StepOutcome::Kind::Error:
        return qstrdup("Error");
    }
    return qstrdup("StepOutcome::Kind(?)");
}

/// The kind, and for an error what it says.
inline char *toString(const StepOutcome &outcome) {
    char *kind = toString(outcome.kind);
    const QByteArray text =
        outcome.isError() ? QByteArray(kind) + ": " + outcome.message.toUtf8() : QByteArray(kind);
    delete[] kind;
    return qstrdup(text.constData());
}

inline bool operator==(const StepOutcome &a, const StepOutcome &b) {
    return a.kind == b.kind && a.message == b.message;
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
