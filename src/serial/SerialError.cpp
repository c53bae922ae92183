#include "SerialError.h"

QString SerialError::reason() const {
    return QStringLiteral("Serial error: %1 (code %2)").arg(message).arg(code);
}
