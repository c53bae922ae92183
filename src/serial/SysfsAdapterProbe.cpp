#include "SysfsAdapterProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString readAttribute(const QString &folder, const QString &name) {
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The classes of interface a serial adapter has: vendor-specific (the CH340 family) or
// the USB communications class and its data interface. Hubs, keyboards and storage of
// the same vendor are not adapters.
bool isSerialClass(const QString &classCode) {
    const QString code = classCode.toLower();
    return code == QLatin1String("ff") || code == QLatin1String("02") || code == QLatin1String("0a");
}

// The drivers that make a serial port of a USB interface.
bool isSerialDriver(const QString &driver) {
    static const QStringList drivers{QStringLiteral("ch341"), QStringLiteral("cdc_acm"),
                                     QStringLiteral("usb_ch343"), QStringLiteral("ch343"),
                                     QStringLiteral("ch9344"), QStringLiteral("usbserial_generic")};
    return drivers.contains(driver);
}

struct Interface {
    QString path;
    QString classCode;
    QString driver; // empty: no driver bound
    bool hasTty = false;
};

Interface readInterface(const QString &path) {
    Interface interface{path, readAttribute(path, QStringLiteral("bInterfaceClass")), {}, false};
    const QFileInfo driver(path + QStringLiteral("/driver"));
    if (driver.isSymLink())
        interface.driver = QFileInfo(driver.symLinkTarget()).fileName();
    // A usb-serial driver puts ttyUSBn under the interface, cdc_acm puts tty/ttyACMn.
    interface.hasTty = !QDir(path).entryList({QStringLiteral("tty*")}, QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
    return interface;
}

} // namespace

SysfsAdapterProbe::SysfsAdapterProbe(QString root, UserIdentity user)
    : m_root(std::move(root))
    , m_user(std::move(user)) {}

QString SysfsAdapterProbe::serialModuleFor(const QString &productId) {
    static const QStringList ch341Products{QStringLiteral("5512"), QStringLiteral("5523"), QStringLiteral("7522"),
                                           QStringLiteral("7523")};
    return ch341Products.contains(productId.toLower()) ? QStringLiteral("ch341") : QStringLiteral("cdc_acm");
}

QList<StrandedAdapter> SysfsAdapterProbe::strandedAdapters() {
    const QString vendor = QStringLiteral("%1").arg(boardAdapterVendorId, 4, 16, QLatin1Char('0'));
    const QDir devices(QDir(m_root).filePath(QStringLiteral("sys/bus/usb/devices")));
    QList<StrandedAdapter> stranded;
    // Devices only: an interface's entry ("1-2:1.0") is read through its device.
    for (const QString &name : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name.contains(QLatin1Char(':')))
            continue;
        const QString path = devices.filePath(name);
        if (readAttribute(path, QStringLiteral("idVendor")).toLower() != vendor)
            continue;
        const QString productId = readAttribute(path, QStringLiteral("idProduct")).toLower();
        QString product = readAttribute(path, QStringLiteral("product"));
        if (product.isEmpty())
            product = QStringLiteral("USB device");
        const QString device = QStringLiteral("%1 (%2:%3, USB %4)").arg(product, vendor, productId, name);

        if (readAttribute(path, QStringLiteral("authorized")) == QLatin1String("0")) {
            stranded.append({device, QStringLiteral("the system does not allow it (authorized is 0)"),
                             QStringLiteral("allow it in the USB device policy (for example usbguard allow-device)")});
            continue;
        }
        QList<Interface> interfaces;
        for (const QString &entry : QDir(path).entryList({name + QStringLiteral(":*")}, QDir::Dirs | QDir::NoDotAndDotDot,
                                                          QDir::Name))
            interfaces.append(readInterface(QDir(path).filePath(entry)));
        const QString module = serialModuleFor(productId);
        if (interfaces.isEmpty()) {
            // Not configured: no interface, so nothing a driver could take. A hub of the
            // same vendor always has its interface, so this is the adapter.
            if (readAttribute(path, QStringLiteral("bDeviceClass")) == QLatin1String("09"))
                continue;
            stranded.append({device, QStringLiteral("the system did not set it up (it has no interface)"),
                             QStringLiteral("unplug it and plug it in again; see the kernel log (journalctl -k)")});
            continue;
        }
        bool isAdapter = false;
        bool hasPort = false;
        const Interface *serial = nullptr;
        for (const Interface &interface : interfaces) {
            if (!isSerialClass(interface.classCode))
                continue;
            isAdapter = true;
            hasPort = hasPort || interface.hasTty;
            if (!serial)
                serial = &interface;
        }
        if (!isAdapter || hasPort)
            continue;
        if (serial->driver.isEmpty()) {
            stranded.append({device, QStringLiteral("no driver took it"),
                             QStringLiteral("load the %1 module (sudo modprobe %1), then press refresh").arg(module)});
        } else if (serial->driver == QLatin1String("usbfs")) {
            stranded.append({device, QStringLiteral("a program holds it through usbfs"),
                             QStringLiteral("close it, or remove the service that grabs such adapters "
                                            "(often brltty: sudo apt remove brltty), then plug the adapter in again")});
        } else if (isSerialDriver(serial->driver)) {
            stranded.append({device, QStringLiteral("the %1 driver made no serial port of it").arg(serial->driver),
                             QStringLiteral("unplug it and plug it in again; see the kernel log (journalctl -k)")});
        } else {
            stranded.append({device, QStringLiteral("the %1 driver holds it, not a serial driver").arg(serial->driver),
                             QStringLiteral("unbind %1 from it or remove the rule that binds it, so that %2 takes it")
                                 .arg(serial->driver, module)});
        }
    }
    return stranded;
}

std::optional<QString> SysfsAdapterProbe::accessProblem(const QString &portName) {
    if (!portName.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString path = QDir::cleanPath(m_root + QLatin1Char('/') + portName);
    // The system's own answer counts access control lists too; asked only for this
    // process, since a stand-in user is not the one the system would check.
    if (m_user.isThisProcess && systemGrantsReadWrite(path))
        return std::nullopt;
    const std::optional<DeviceFileFacts> facts = readDeviceFile(path);
    if (!facts)
        return std::nullopt;
    DeviceFileFacts named = *facts;
    named.path = portName; // as the technician chose it, not under the test's root
    return deviceFileAccessProblem(named, m_user, systemGroupName, systemUserName);
}
