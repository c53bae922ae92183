#pragma once

#include <QString>

/// One USB device of a stand-in sysfs tree, with one interface.
struct UsbStandIn {
    /// Its place on the bus, as sysfs names it ("1-2").
    QString busPath = QStringLiteral("1-2");
    QString vendorId = QStringLiteral("1a86");
    QString productId = QStringLiteral("7523");
    QString product = QStringLiteral("USB Serial");
    /// Empty: the device has no configuration, so no interface at all.
    QString interfaceClass = QStringLiteral("ff");
    /// The driver bound to the interface; empty: none.
    QString driver = QStringLiteral("ch341");
    /// The tty the driver made: "ttyUSB0" (a usb-serial driver's layout), "tty/ttyACM0"
    /// (cdc_acm's); empty: none.
    QString tty = QStringLiteral("ttyUSB0");
    QString deviceClass = QStringLiteral("00");
    /// "0": blocked by the USB device policy.
    QString authorized = QStringLiteral("1");
};

/// Builds stand-in sysfs and /dev trees under a root folder, laid out as Linux lays them
/// out (devices under sys/devices, reached through links in sys/bus/usb/devices, drivers
/// as links to sys/bus/usb/drivers), for the adapter probe to read. Linux only: the
/// tree is made of symbolic links.
class SysfsTree {
public:
    explicit SysfsTree(QString root);

    QString root() const { return m_root; }
    /// False, with nothing half-made left to rely on, when a file or link could not be made.
    bool addUsbDevice(const UsbStandIn &device);
    /// A device file dev/<name> with that owner, group and mode (chown needs root).
    bool addDeviceFile(const QString &name, uint owner, uint group, uint mode);
    /// Removes everything under the root.
    bool clear();

private:
    QString m_root;
};
