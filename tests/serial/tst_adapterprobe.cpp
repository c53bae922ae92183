#include "DeviceFileAccess.h"
#include "SysfsAdapterProbe.h"
#include "SysfsTree.h"
#include "UsbDeviceList.h"
#include "WindowsAdapterProbe.h"

#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

using UsbTree = QList<UsbStandIn>;
using Records = std::vector<UsbDeviceRecord>;

UsbStandIn adapter(const QString &driver, const QString &tty) {
    UsbStandIn device;
    device.driver = driver;
    device.tty = tty;
    return device;
}

QString described(const QList<StrandedAdapter> &stranded) {
    QStringList lines;
    for (const StrandedAdapter &adapter : stranded)
        lines << adapter.device + QStringLiteral(" | ") + adapter.cause + QStringLiteral(" | ") + adapter.remedy;
    return lines.join(QStringLiteral("\n"));
}

UsbDeviceRecord record(const std::wstring &hardwareId, const std::wstring &compatibleId, const std::wstring &setupClass,
                       const std::wstring &service, unsigned long problemCode) {
    UsbDeviceRecord device;
    device.instanceId = hardwareId + L"\\5&2A1C3F&0&2";
    device.description = L"USB-SERIAL CH340";
    device.hardwareIds = {hardwareId + L"&REV_0264", hardwareId};
    device.compatibleIds = {compatibleId};
    device.setupClass = setupClass;
    device.service = service;
    device.problemCode = problemCode;
    device.hasProblem = problemCode != 0;
    return device;
}

const std::wstring ch340 = L"USB\\VID_1A86&PID_7523";
const std::wstring vendorClass = L"USB\\Class_ff&SubClass_01&Prot_02";

} // namespace

Q_DECLARE_METATYPE(UsbTree)
Q_DECLARE_METATYPE(Records)

// What the system shows of the board's adapter when no port of it is listed: stand-in
// sysfs trees laid out as Linux lays them out, Windows device records as the
// device-installation API gives them, and device files with other owners.
class TestAdapterProbe : public QObject {
    Q_OBJECT

private slots:
    void sysfsTrees_data() {
        QTest::addColumn<UsbTree>("tree");
        QTest::addColumn<QString>("expected"); // device | cause | remedy, one a line

        const QString device = QStringLiteral("USB Serial (1a86:7523, USB 1-2) | ");
        QTest::newRow("nothing attached") << UsbTree{} << "";
        QTest::newRow("an adapter with its ttyUSB port") << UsbTree{adapter("ch341", "ttyUSB0")} << "";
        QTest::newRow("an adapter with a cdc_acm port") << UsbTree{adapter("cdc_acm", "tty/ttyACM0")} << "";
        QTest::newRow("no driver took it")
            << UsbTree{adapter("", "")}
            << device + "no driver took it | load the ch341 module (sudo modprobe ch341), then press refresh";
        UsbStandIn cdc = adapter("", "");
        cdc.productId = QStringLiteral("55d4");
        cdc.interfaceClass = QStringLiteral("02");
        QTest::newRow("a communications-class adapter without a driver")
            << UsbTree{cdc}
            << "USB Serial (1a86:55d4, USB 1-2) | no driver took it | load the cdc_acm module (sudo modprobe "
               "cdc_acm), then press refresh";
        QTest::newRow("a program holds it through usbfs")
            << UsbTree{adapter("usbfs", "")}
            << device + "a program holds it through usbfs | close it, or remove the service that grabs such adapters "
                        "(often brltty: sudo apt remove brltty), then plug the adapter in again";
        QTest::newRow("bound to a driver that is not a serial one")
            << UsbTree{adapter("usbhid", "")}
            << device + "the usbhid driver holds it, not a serial driver | unbind usbhid from it or remove the rule "
                        "that binds it, so that ch341 takes it";
        QTest::newRow("the serial driver made no port")
            << UsbTree{adapter("ch341", "")}
            << device + "the ch341 driver made no serial port of it | unplug it and plug it in again; see the kernel "
                        "log (journalctl -k)";
        UsbStandIn blocked = adapter("", "");
        blocked.authorized = QStringLiteral("0");
        QTest::newRow("blocked by the USB device policy")
            << UsbTree{blocked}
            << device + "the system does not allow it (authorized is 0) | allow it in the USB device policy (for "
                        "example usbguard allow-device)";
        UsbStandIn unconfigured = adapter("", "");
        unconfigured.interfaceClass.clear();
        QTest::newRow("not set up: no interface")
            << UsbTree{unconfigured}
            << device + "the system did not set it up (it has no interface) | unplug it and plug it in again; see the "
                        "kernel log (journalctl -k)";
        UsbStandIn hub = adapter("hub", "");
        hub.productId = QStringLiteral("8091");
        hub.interfaceClass = QStringLiteral("09");
        hub.deviceClass = QStringLiteral("09");
        QTest::newRow("a hub of the same vendor is no adapter") << UsbTree{hub} << "";
        UsbStandIn otherVendor = adapter("", "");
        otherVendor.vendorId = QStringLiteral("0403");
        QTest::newRow("another vendor's adapter without a driver") << UsbTree{otherVendor} << "";
        UsbStandIn withPort = adapter("ch341", "ttyUSB0");
        withPort.busPath = QStringLiteral("2-1");
        UsbStandIn second = adapter("", "");
        second.busPath = QStringLiteral("3-1.4");
        QTest::newRow("two stranded, one with a port")
            << UsbTree{adapter("", ""), withPort, second}
            << device + "no driver took it | load the ch341 module (sudo modprobe ch341), then press refresh\n"
                        "USB Serial (1a86:7523, USB 3-1.4) | no driver took it | load the ch341 module (sudo modprobe "
                        "ch341), then press refresh";
    }

    void sysfsTrees() {
#ifndef Q_OS_UNIX
        QSKIP("stand-in sysfs trees are made of symbolic links");
#endif
        QFETCH(UsbTree, tree);
        QFETCH(QString, expected);
        QTemporaryDir root;
        SysfsTree sysfs(root.path());
        for (const UsbStandIn &device : tree)
            QVERIFY(sysfs.addUsbDevice(device));
        SysfsAdapterProbe probe(root.path(), UserIdentity{});
        QCOMPARE(described(probe.strandedAdapters()), expected);
    }

    void windowsDeviceRecords_data() {
        QTest::addColumn<Records>("records");
        QTest::addColumn<QString>("expected");

        const QString device = QStringLiteral("USB-SERIAL CH340 (1a86:7523) | ");
        QTest::newRow("no devices") << Records{} << "";
        QTest::newRow("a COM port with its driver") << Records{record(ch340, vendorClass, L"Ports", L"CH341SER_A64", 0)}
                                                    << "";
        QTest::newRow("Code 28: no driver installed")
            << Records{record(ch340, vendorClass, L"", L"", 28)}
            << device + "its driver is not installed (Code 28) | install the CH340 serial driver, then press refresh";
        QTest::newRow("Code 22: disabled") << Records{record(ch340, vendorClass, L"Ports", L"CH341SER_A64", 22)}
                                           << device + "it is disabled (Code 22) | enable it in Device Manager";
        QTest::newRow("Code 10: cannot start")
            << Records{record(ch340, vendorClass, L"Ports", L"CH341SER_A64", 10)}
            << device + "it cannot start (Code 10) | install the CH340 serial driver again, then plug the adapter in "
                        "again";
        QTest::newRow("Code 43: stopped after problems")
            << Records{record(ch340, vendorClass, L"Ports", L"CH341SER_A64", 43)}
            << device + "Windows stopped it because it reported problems (Code 43) | try another cable or USB port; if "
                        "it stays, install the CH340 serial driver again, then plug the adapter in again";
        QTest::newRow("Code 52: unsigned driver")
            << Records{record(ch340, vendorClass, L"Ports", L"CH341SER_A64", 52)}
            << device + "Windows cannot verify the signature of its driver (Code 52) | install a signed CH340 serial "
                        "driver";
        QTest::newRow("another code: the driver failed")
            << Records{record(ch340, vendorClass, L"Ports", L"CH341SER_A64", 31)}
            << device + "its driver failed to load (Code 31) | install the CH340 serial driver again, then plug the "
                        "adapter in again";
        QTest::newRow("WinUSB in place of the serial driver")
            << Records{record(ch340, vendorClass, L"USBDevice", L"WinUSB", 0)}
            << device + "its driver is WinUSB, which gives it no COM port | in Device Manager, update its driver to "
                        "the CH340 serial driver";
        UsbDeviceRecord child = record(L"USB\\VID_1A86&PID_55D2&MI_00", L"USB\\Class_02&SubClass_02", L"", L"", 28);
        QTest::newRow("a composite parent is skipped, its serial function is not")
            << Records{record(L"USB\\VID_1A86&PID_55D2", L"USB\\COMPOSITE", L"USB", L"usbccgp", 0), child}
            << "USB-SERIAL CH340 (1a86:55d2) | its driver is not installed (Code 28) | install the CH340 serial driver, "
               "then press refresh";
        QTest::newRow("a hub of the vendor is no adapter")
            << Records{record(L"USB\\VID_1A86&PID_8091", L"USB\\Class_09&SubClass_00", L"USB", L"USBHUB3", 0)} << "";
        QTest::newRow("another vendor's device without a driver")
            << Records{record(L"USB\\VID_0403&PID_6001", vendorClass, L"", L"", 28)} << "";
        QTest::newRow("lower-case ids, as some drivers write them")
            << Records{record(L"usb\\vid_1a86&pid_7523", L"usb\\class_ff", L"", L"", 28)}
            << device + "its driver is not installed (Code 28) | install the CH340 serial driver, then press refresh";
    }

    void windowsDeviceRecords() {
        QFETCH(Records, records);
        QFETCH(QString, expected);
        QCOMPARE(described(WindowsAdapterProbe::read(records)), expected);
        // The probe reads the list it is handed each time it is asked.
        WindowsAdapterProbe probe([&records] { return records; });
        QCOMPARE(described(probe.strandedAdapters()), expected);
        QVERIFY(!probe.accessProblem(QStringLiteral("COM3")));
    }

#ifdef Q_OS_WIN
    // The system's own list, under Windows or Wine: read without failing, and only
    // devices on the USB bus in it.
    void theSystemsDeviceList() {
        const std::vector<UsbDeviceRecord> devices = presentUsbDevices();
        qInfo() << "present USB devices:" << devices.size();
        for (const UsbDeviceRecord &device : devices)
            QVERIFY2(QString::fromStdWString(device.instanceId).startsWith(QLatin1String("USB\\"), Qt::CaseInsensitive),
                     qPrintable(QString::fromStdWString(device.instanceId)));
        qInfo() << "stranded adapters:" << described(WindowsAdapterProbe::read(devices));
    }
#endif

    void deviceFilesWithOtherOwners_data() {
        QTest::addColumn<QString>("portName");
        QTest::addColumn<uint>("mode");      // of dev/ttyUSB0, owned by root, group dialout (20)
        QTest::addColumn<QList<uint>>("groups");
        QTest::addColumn<QList<uint>>("databaseGroups");
        QTest::addColumn<uint>("uid");
        QTest::addColumn<QString>("expected");

        const QList<uint> own{1000};
        const QList<uint> withDialout{1000, 20};
        const QString facts = QStringLiteral("/dev/ttyUSB0 (owner root, group dialout, ");
        QTest::newRow("not in the group")
            << "/dev/ttyUSB0" << 0660u << own << own << 1000u
            << "This user may not open " + facts +
                   "rw-rw----): join the group dialout (sudo usermod -aG dialout technician), then log out and back in";
        QTest::newRow("in the group") << "/dev/ttyUSB0" << 0660u << withDialout << withDialout << 1000u << "";
        QTest::newRow("joined after logging in")
            << "/dev/ttyUSB0" << 0660u << own << withDialout << 1000u
            << "This session may not open " + facts +
                   "rw-rw----) yet: you joined the group dialout after logging in; log out and back in";
        QTest::newRow("only the owner may open it")
            << "/dev/ttyUSB0" << 0600u << withDialout << withDialout << 1000u
            << "Only its owner may open " + facts + "rw-------): a device rule has to give it a group to join";
        QTest::newRow("open to everyone") << "/dev/ttyUSB0" << 0666u << own << own << 1000u << "";
        QTest::newRow("the group may only read") << "/dev/ttyUSB0" << 0640u << withDialout << withDialout << 1000u
                                                 << "Only its owner may open " + facts +
                                                        "rw-r-----): a device rule has to give it a group to join";
        QTest::newRow("root may open anything") << "/dev/ttyUSB0" << 0600u << own << own << 0u << "";
        QTest::newRow("no such device file") << "/dev/ttyUSB7" << 0600u << own << own << 1000u << "";
        QTest::newRow("a Windows port name") << "COM3" << 0600u << own << own << 1000u << "";
    }

    void deviceFilesWithOtherOwners() {
#ifdef Q_OS_UNIX
        if (geteuid() != 0)
            QSKIP("giving a device file another owner needs root");
#else
        QSKIP("device files and their owners are Unix's");
#endif
        QFETCH(QString, portName);
        QFETCH(uint, mode);
        QFETCH(QList<uint>, groups);
        QFETCH(QList<uint>, databaseGroups);
        QFETCH(uint, uid);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(SysfsTree(root.path()).addDeviceFile(QStringLiteral("ttyUSB0"), 0, 20, mode));
        const UserIdentity technician{uid, QStringLiteral("technician"), groups, databaseGroups, false};
        SysfsAdapterProbe probe(root.path(), technician);
        QCOMPARE(probe.accessProblem(portName).value_or(QString()), expected);
    }
};

QTEST_GUILESS_MAIN(TestAdapterProbe)
#include "tst_adapterprobe.moc"
