// A whole "Flash" run through the real window with the real serial library, on a
// machine without a board: a device tree of two USB serial adapters, laid out as the
// kernel does under /sys, is mounted over /sys/class/tty in a mount namespace of
// this process alone. libserialport reads nothing else to list the ports and find
// their USB data, so the enumeration and the vendor filter run exactly as they do on
// a technician's laptop. Needs root (or the right to make a mount namespace); where
// that is refused the test exits with 77, which ctest counts as skipped.
#include "ExpectedToolArguments.h"
#include "FileLines.h"
#include "LibSerialPortSource.h"
#include "ProgramStart.h"
#include "StandInWorld.h"
#include "WindowSession.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace {

constexpr int skipped = 77;

struct UsbAdapter {
    QString tty;       ///< "ttyUSB0"
    QString usbDevice; ///< the device's folder name on the bus, "1-1"
    QString vendorId;  ///< as sysfs writes it: four lower-case hex digits
    QString productId;
    QString product;
    QString serial; ///< empty: the device has none (the library adds one to the description)
};

// Adapters of the board's vendor carry no serial number, so the product text alone is
// what the drop-down shows.
const UsbAdapter boardAdapter{"ttyUSB0", "1-1", "1a86", "7523", "USB Serial", {}};
const UsbAdapter otherAdapter{"ttyUSB1", "1-2", "0403", "6001", "Other Vendor Serial Cable", "A10K3T7Q"};

bool writeText(const QString &path, const QString &text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8() + '\n') > 0;
}

// The kernel's layout for a USB serial adapter: the USB device folder with its
// attributes, the interface below it, the serial port below that, and the tty class
// device whose "device" link leads back to the port. /sys/class/tty/<tty> links to
// the class device. Links are absolute, because the class folder is seen elsewhere
// (at /sys/class/tty) than where it is made.
bool addAdapter(const QString &root, const UsbAdapter &adapter) {
    const QString usbDevice = root + "/devices/pci0000:00/0000:00:14.0/usb1/" + adapter.usbDevice;
    const QString port = usbDevice + "/" + adapter.usbDevice + ":1.0/" + adapter.tty;
    const QString classDevice = port + "/tty/" + adapter.tty;
    const QString classFolder = root + "/class-tty";
    if (!QDir().mkpath(classDevice) || !QDir().mkpath(classFolder))
        return false;
    const QList<QPair<QString, QString>> attributes{
        {"busnum", "1"},
        {"devnum", QString::number(adapter.usbDevice.right(1).toInt() + 3)},
        {"idVendor", adapter.vendorId},
        {"idProduct", adapter.productId},
        {"product", adapter.product},
        {"manufacturer", "Stand-in Maker"},
        {"serial", adapter.serial},
    };
    for (const auto &[name, value] : attributes)
        if (!value.isEmpty() && !writeText(usbDevice + "/" + name, value))
            return false;
    return QFile::link(port, classDevice + "/device") &&
           QFile::link(classDevice, classFolder + "/" + adapter.tty);
}

// Returns 0 once /sys/class/tty shows `folder` to this process (and its children)
// alone; `skipped` where the system does not allow it. Must run before any thread starts.
int mountOverSysClassTty(const QString &folder) {
    auto refuse = [](const char *what) {
        std::fprintf(stderr,
                     "SKIP: cannot %s (%s); this test needs root in a system that allows mount "
                     "namespaces\n",
                     what, std::strerror(errno));
        return skipped;
    };
    if (unshare(CLONE_NEWNS) != 0)
        return refuse("make a mount namespace");
    // Nothing mounted here may reach the rest of the system.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return refuse("make the mounts private");
    if (mount(QFile::encodeName(folder).constData(), "/sys/class/tty", nullptr, MS_BIND, nullptr) != 0)
        return refuse("mount over /sys/class/tty");
    return 0;
}

} // namespace

class TestRealSerialEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        prepareApplication();
        // The tree really is what the library sees.
        QCOMPARE(QDir(QStringLiteral("/sys/class/tty"))
                     .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{boardAdapter.tty, otherAdapter.tty}));
    }

    void onlyTheBoardsAdapterIsOfferedAndItsNameReachesTheTool() {
        LibSerialPortSource ports;
        WindowSession s(&ports);
        QVERIFY2(s.open(), qPrintable(s.error()));
        const QString recorded = s.scratch().filePath("install-arguments");
        QVERIFY(s.world().setToolScript({"record " + recorded, "default"}));

        const QString boardPort = "/dev/" + boardAdapter.tty;
        // Both adapters are there for the library; the card offers the board's alone,
        // by its product text.
        const auto listed = ports.listPorts();
        QVERIFY(listed.ok());
        QStringList names;
        for (const ListedPort &port : listed.value())
            names << port.name;
        names.sort(); // the library lists in the folder's order
        QCOMPARE(names, (QStringList{boardPort, "/dev/" + otherAdapter.tty}));
        QCOMPARE(ports.vendorId("/dev/" + otherAdapter.tty).value(), std::optional<int>(0x0403));
        QCOMPARE(s.find("vendorIdLine")->property("value").toString(), QStringLiteral("None"));
        QQuickItem *portList = s.find(QStringLiteral("portCombo"));
        QVERIFY(portList);
        QCOMPARE(portList->property("count").toInt(), 1);
        QVERIFY(s.choosePort(boardAdapter.product));
        QCOMPARE(s.heading(), QStringLiteral("Connected to Device"));
        QCOMPARE(s.find("vendorIdLine")->property("value").toString(), QStringLiteral("6790"));
        QCOMPARE(s.find("portNameLine")->property("value").toString(), boardPort);
        QCOMPARE(s.store().serialProvider()->portName(), boardPort);

        QVERIFY(s.runToEnd());
        QCOMPARE(s.status(), QStringLiteral("Complete"));
        QCOMPARE(s.rows(),
                 (QStringList{"Download Files: done", "Download Tools: done", "Install Firmware: done"}));
        QCOMPARE(readFileLines(recorded), expectedInstallArguments(boardPort, [&](const QString &image) {
                     return s.supportFile(image);
                 }));
    }
};

int main(int argc, char *argv[]) {
    QTemporaryDir tree;
    if (!tree.isValid() || !addAdapter(tree.path(), boardAdapter) || !addAdapter(tree.path(), otherAdapter)) {
        std::fprintf(stderr, "cannot build the device tree in %s\n", qPrintable(tree.path()));
        return 1;
    }
    if (const int status = mountOverSysClassTty(tree.path() + "/class-tty"); status != 0)
        return status;
    QGuiApplication app(argc, argv);
    TestRealSerialEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realserial_endtoend.moc"
