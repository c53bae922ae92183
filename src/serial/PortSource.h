#pragma once

#include "SerialResult.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

/// The serial ports of the machine, as the serial library sees them. The program uses
/// the libserialport implementation; tests put a table-driven stand-in in its place
/// because no USB adapter of the board can exist on a build machine. An object, so
/// that the serial card can be handed the program's source.
class PortSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Names of all serial ports, in the library's order.
    virtual SerialResult<QStringList> portNames() = 0;
    /// The port's USB vendor id; no value when the port has none or cannot be found.
    virtual SerialResult<std::optional<int>> vendorId(const QString &portName) = 0;
    /// The port's description; no value when the library has none or cannot find the port.
    virtual SerialResult<std::optional<QString>> description(const QString &portName) = 0;
    /// Asks the library to close its handle on the port, so that another program can
    /// open it. True when the port was found; whether a handle was open, and so whether
    /// anything was released, is not reported.
    virtual SerialResult<bool> closePortByName(const QString &portName) = 0;
};
