#include "LibSerialPortSource.h"
#include "QmlTestEngine.h"
#include "PortChooser.h"
#include "TestStore.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <libserialport.h>

namespace {
template <typename T> QByteArray errorOf(const Result<T, SerialError> &result) {
    return !result.ok() ? result.failure().reason().toUtf8() : QByteArray();
}

/// The ports of the board's adapter (USB vendor 0x1A86) as the library lists them, read
/// straight from its own calls rather than through the program's port source.
/// False when the library fails to list the ports.
bool listAdapterPortsWithTheLibrary(QStringList &names) {
    sp_port **list = nullptr;
    if (sp_list_ports(&list) != SP_OK)
        return false;
    if (!list)
        return true;
    for (sp_port **port = list; *port; ++port) {
        int vendorId = 0;
        if (sp_get_port_usb_vid_pid(*port, &vendorId, nullptr) == SP_OK && vendorId == 0x1A86)
            names.append(QString::fromUtf8(sp_get_port_name(*port)));
    }
    sp_free_port_list(list);
    return true;
}
} // namespace

// The real library on this machine: the card built on the real port source offers
// exactly the adapter's ports the library reports (none on most build machines, the
// plugged-in boards on a technician's).
class TestRealPorts : public QObject {
    Q_OBJECT

private slots:
    void cardOffersTheAdapterPortsTheLibraryReports() {
        LibSerialPortSource source;
        const auto listing = source.listPorts();
        QVERIFY2(listing.ok(), errorOf(listing).constData());
        QStringList names;
        for (const ListedPort &port : listing.value()) {
            names << port.name;
            QVERIFY2(port.vendorId.ok(), errorOf(port.vendorId).constData());
            // What the listing read is what a lookup by name reads.
            const auto vendorId = source.vendorId(port.name);
            QVERIFY2(vendorId.ok(), errorOf(vendorId).constData());
            QCOMPARE(port.vendorId.value(), vendorId.value());
        }
        qInfo() << "serial ports listed here:" << names;
        QStringList adapterPorts;
        QVERIFY(listAdapterPortsWithTheLibrary(adapterPorts));
        qInfo() << "adapter ports the library reports:" << adapterPorts;

        TestStore store([&](const Services &services) { return services.with(source); });
        QQmlEngine engine;
        prepareQmlTestEngine(&engine, &store.store());
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tessaro/Serial/SerialCard.qml")));
        std::unique_ptr<QObject> card(component.createWithInitialProperties({{"title", "Flash"}}));
        QVERIFY2(card, qPrintable(component.errorString()));

        auto *select = card->findChild<PortChooser *>();
        QVERIFY(select);
        QStringList offered;
        for (const SerialPortEntry &entry : select->ports()->entries())
            offered.append(entry.name);
        QCOMPARE(offered, adapterPorts);
        QCOMPARE(select->errorText(), QString());
        QCOMPARE(store.printedLines(), QStringList{});

        auto *noDevices = card->findChild<QQuickItem *>(QStringLiteral("noDevices"));
        auto *portCombo = card->findChild<QQuickItem *>(QStringLiteral("portCombo"));
        if (adapterPorts.isEmpty()) {
            QVERIFY(noDevices);
            QCOMPARE(noDevices->property("text").toString(), QStringLiteral("No Devices Detected"));
            QVERIFY(!portCombo);
        } else {
            QVERIFY(portCombo);
            QCOMPARE(portCombo->property("count").toInt(), adapterPorts.size());
            QVERIFY(!noDevices);
        }
    }
};

QTEST_MAIN(TestRealPorts)
#include "tst_realports.moc"
