/*
 * Formats a serial failure as one line, message before code.
 */
#include "SerialResult.h"

QString SerialError::displayText() const {
    return QStringLiteral("Serial error: %1 (code %2)").arg(message).arg(code);
}
