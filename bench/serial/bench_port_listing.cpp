// The serial card's listing (PortChooser::initPorts) timed over many rounds: without an
// adapter probe (the card as it was before the diagnosis line) and with one, for a list
// that offers a port (the probe is not asked) and for an empty list (it is). The stand-in
// system is a sysfs tree of a busy desk: 24 USB devices, one of them the adapter without
// a driver.
#include "BenchReport.h"
#include "FakePortSource.h"
#include "LibSerialPortSource.h"
#include "PortChooser.h"
#include "StoreWiring.h"
#include "SysfsAdapterProbe.h"
#include "SysfsTree.h"
#include "TestStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

/// Microseconds per listing, the median of several timed batches.
double microsecondsPerListing(PortChooser &chooser, int rounds) {
    std::vector<double> batches;
    for (int batch = 0; batch < 7; ++batch) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            chooser.initPorts();
        batches.push_back(double(timer.nsecsElapsed()) / 1000.0 / rounds);
    }
    std::sort(batches.begin(), batches.end());
    return batches[batches.size() / 2];
}

double measure(PortSource &ports, AdapterProbe *probe, int rounds) {
    TestStore store([&ports](const Services &services) { return services.with(ports); });
    PortChooser chooser;
    wire(chooser, store.store());
    chooser.setAdapterProbe(probe); // null: the card without the diagnosis
    chooser.initPorts();            // warm up
    return microsecondsPerListing(chooser, rounds);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);

    QTemporaryDir root;
    SysfsTree tree(root.path());
    for (int i = 0; i < 23; ++i) {
        UsbStandIn device;
        device.busPath = QStringLiteral("1-%1").arg(i + 1);
        device.vendorId = QStringLiteral("%1").arg(0x1000 + i, 4, 16, QLatin1Char('0'));
        device.interfaceClass = QStringLiteral("03");
        device.driver = QStringLiteral("usbhid");
        device.tty.clear();
        tree.addUsbDevice(device);
    }
    UsbStandIn stranded;
    stranded.busPath = QStringLiteral("2-1");
    stranded.driver.clear();
    stranded.tty.clear();
    tree.addUsbDevice(stranded);
    SysfsAdapterProbe probe(root.path(), UserIdentity{});

    FakePortSource withPort({FakePort::adapter(QStringLiteral("/dev/ttyUSB0")),
                             FakePort{QStringLiteral("/dev/ttyS0"), std::nullopt, QStringLiteral("ttyS0"), std::nullopt}});
    FakePortSource empty({FakePort{QStringLiteral("/dev/ttyS0"), std::nullopt, QStringLiteral("ttyS0"), std::nullopt}});
    const int rounds = 2000;

    const double portBefore = measure(withPort, nullptr, rounds);
    const double portAfter = measure(withPort, &probe, rounds);
    reportFigure(QStringLiteral("listing with a port, no probe"), portBefore, QStringLiteral("us"),
                 QStringLiteral("reference"), true);
    reportFigure(QStringLiteral("listing with a port, with the probe"), portAfter, QStringLiteral("us"),
                 QStringLiteral("<= 1.2 x without"), portAfter <= 1.2 * portBefore);

    const double emptyBefore = measure(empty, nullptr, rounds);
    const double emptyAfter = measure(empty, &probe, 200);
    reportFigure(QStringLiteral("empty listing, no probe"), emptyBefore, QStringLiteral("us"),
                 QStringLiteral("reference"), true);
    reportFigure(QStringLiteral("empty listing, probe reads 24 USB devices"), emptyAfter, QStringLiteral("us"),
                 QStringLiteral("< 5000"), emptyAfter < 5000);

    // This machine as it is: the real library's listing and the system's own probe.
    LibSerialPortSource library;
    const std::unique_ptr<AdapterProbe> system = AdapterProbe::system();
    const double realBefore = measure(library, nullptr, 50);
    const double realAfter = measure(library, system.get(), 50);
    reportFigure(QStringLiteral("this machine's listing, no probe"), realBefore, QStringLiteral("us"),
                 QStringLiteral("reference"), true);
    reportFigure(QStringLiteral("this machine's listing, with its probe"), realAfter, QStringLiteral("us"),
                 QStringLiteral("< reference + 5000"), realAfter < realBefore + 5000);
    return 0;
}
