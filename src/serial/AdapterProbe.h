#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

/// USB vendor id of the board's serial adapter; no other port is offered.
constexpr int boardAdapterVendorId = 0x1A86;

/// A USB device of the adapter's vendor that the system shows without a serial port, and
/// what keeps it from having one, in the system's own terms.
struct StrandedAdapter {
    /// What a technician recognises it by: "USB Serial (1a86:7523)".
    QString device;
    /// Why it has no port: "no driver took it".
    QString cause;
    /// What to install or check: "load the ch341 module (sudo modprobe ch341)".
    QString remedy;

    friend bool operator==(const StrandedAdapter &, const StrandedAdapter &) = default;
};

/// What the system shows of the board's adapter beyond the serial library's list, read
/// from the system's device records and file permissions; no port is ever opened. Asked
/// only when the card offers no port or a port is chosen, so a card with ports pays
/// nothing for it. An object, so that the serial card can be handed the program's probe.
class AdapterProbe : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The adapters of the board's vendor that are attached but have no serial port.
    virtual QList<StrandedAdapter> strandedAdapters() = 0;
    /// Why this user may not open the port, with what to do, or nothing when they may or
    /// the system does not tell without opening it.
    virtual std::optional<QString> accessProblem(const QString &portName) = 0;

    /// The running system's probe: the device-installation records on Windows, sysfs
    /// and /dev elsewhere.
    static std::unique_ptr<AdapterProbe> system();
};
