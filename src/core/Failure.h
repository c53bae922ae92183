#pragma once

#include <QString>

/// Why something did not work, as one line a technician can read: what failed and
/// the cause in plain words ("Could not download /firmware.bin: connection refused").
/// Every layer hands it up unchanged, so the cause the system gave is never lost on
/// the way to the console. (A parser's Failure holds the cause alone, "\"id\" is not an
/// integer", and its caller puts it into the line that says what could not be read.)
struct Failure {
    QString reason;

    friend bool operator==(const Failure &, const Failure &) = default;
};

/// The system's wording of a cause ("No space left on device.") as the tail of a
/// reason line: first letter in lower case, no closing full stop.
QString causeFromSystemText(QString text);
