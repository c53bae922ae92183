#include "SysfsTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
bool writeFile(const QString &path, const QString &text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write((text + '\n').toUtf8()) >= 0;
}
} // namespace

SysfsTree::SysfsTree(QString root)
    : m_root(std::move(root)) {}

bool SysfsTree::addUsbDevice(const UsbStandIn &device) {
    const QDir root(m_root);
    const QString devicePath = root.filePath(QStringLiteral("sys/devices/pci0000:00/usb1/") + device.busPath);
    const QString busDevices = root.filePath(QStringLiteral("sys/bus/usb/devices"));
    if (!QDir().mkpath(devicePath) || !QDir().mkpath(busDevices))
        return false;
    bool made = writeFile(devicePath + QStringLiteral("/idVendor"), device.vendorId) &&
                writeFile(devicePath + QStringLiteral("/idProduct"), device.productId) &&
                writeFile(devicePath + QStringLiteral("/product"), device.product) &&
                writeFile(devicePath + QStringLiteral("/bDeviceClass"), device.deviceClass) &&
                writeFile(devicePath + QStringLiteral("/authorized"), device.authorized) &&
                QFile::link(devicePath, busDevices + QLatin1Char('/') + device.busPath);
    if (!made || device.interfaceClass.isEmpty())
        return made;
    const QString interfaceName = device.busPath + QStringLiteral(":1.0");
    const QString interfacePath = devicePath + QLatin1Char('/') + interfaceName;
    made = QDir().mkpath(interfacePath) &&
           writeFile(interfacePath + QStringLiteral("/bInterfaceClass"), device.interfaceClass) &&
           QFile::link(interfacePath, busDevices + QLatin1Char('/') + interfaceName);
    if (made && !device.driver.isEmpty()) {
        const QString driverPath = root.filePath(QStringLiteral("sys/bus/usb/drivers/") + device.driver);
        made = QDir().mkpath(driverPath) && QFile::link(driverPath, interfacePath + QStringLiteral("/driver"));
    }
    if (made && !device.tty.isEmpty())
        made = QDir().mkpath(interfacePath + QLatin1Char('/') + device.tty);
    return made;
}

bool SysfsTree::addDeviceFile(const QString &name, uint owner, uint group, uint mode) {
    const QString path = QDir(m_root).filePath(QStringLiteral("dev/") + name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !writeFile(path, QString()))
        return false;
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    return chown(native.constData(), uid_t(owner), gid_t(group)) == 0 && chmod(native.constData(), mode_t(mode)) == 0;
#else
    Q_UNUSED(owner)
    Q_UNUSED(group)
    Q_UNUSED(mode)
    return false;
#endif
}

bool SysfsTree::clear() {
    QDir root(m_root);
    return !root.exists() || root.removeRecursively();
}
