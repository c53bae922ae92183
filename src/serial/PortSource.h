#pragma once

#include "SerialError.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

/// One serial port as a listing gives it, with what the listing already knows of it.
struct ListedPort {
    QString name;
    /// No value when the port has no USB vendor id (no USB transport, none known).
    Result<std::optional<int>, SerialError> vendorId;
    /// No value when the library has none.
    std::optional<QString> description;
};

/// The serial ports of the machine, as the serial library sees them. The program uses
/// the libserialport implementation; tests put a table-driven stand-in in its place
/// because no USB adapter of the board can exist on a build machine. An object, so
/// that the serial card can be handed the program's source.
class PortSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// All serial ports, in the library's order, each with its vendor id and description.
    /// One listing reads all of it: on Windows the library opens every USB port while it
    /// lists (to wake the device for its descriptors), and again at every lookup by name,
    /// so the details are never looked up again port by port.
    virtual Result<QList<ListedPort>, SerialError> listPorts() = 0;
    /// The port's USB vendor id, looked up by name; no value when the port has none or
    /// cannot be found.
    virtual Result<std::optional<int>, SerialError> vendorId(const QString &portName) = 0;
    /// Asks the library to close its handle on the port, so that another program can
    /// open it. True when the port was found; whether a handle was open, and so whether
    /// anything was released, is not reported.
    virtual Result<bool, SerialError> closePortByName(const QString &portName) = 0;
};
