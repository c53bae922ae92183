#pragma once

#include "Result.h"

#include <QString>

/// A libserialport failure that the operating system reported: the library's last
/// error message and the non-zero system error code. A port-source call gives
/// `Result<T, SerialError>`.
struct SerialError {
    QString message;
    int code = 0;

    /// The failure as a technician reads it, on the serial card, on standard output
    /// and in a flashing step's log: "Serial error: <message> (code N)".
    QString reason() const;

    friend bool operator==(const SerialError &, const SerialError &) = default;
};
