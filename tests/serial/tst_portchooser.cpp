#include "FakePortSource.h"
#include "PortChooser.h"
#include "StoreWiring.h"
#include "TableAdapterProbe.h"
#include "TestStore.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

using PortTable = QList<FakePort>;

const SerialError ioError{QStringLiteral("Input/output error"), 5};

FakePort otherVendor(const QString &name, int vendorId) {
    return FakePort{name, vendorId, QStringLiteral("Other"), std::nullopt};
}

QString offered(const SerialPortModel *model) {
    QStringList rows;
    for (const SerialPortEntry &entry : model->entries())
        rows << entry.name + QLatin1Char('=') + entry.description;
    return rows.join(QStringLiteral("; "));
}

const StrandedAdapter noDriver{QStringLiteral("USB Serial (1a86:7523, USB 1-2)"), QStringLiteral("no driver took it"),
                               QStringLiteral("load the ch341 module (sudo modprobe ch341), then press refresh")};
const QString noDriverLine = QStringLiteral(
    "USB Serial (1a86:7523, USB 1-2) is attached but no driver took it: load the ch341 module (sudo modprobe ch341), "
    "then press refresh");
const QString nothingAttachedLine = QStringLiteral(
    "No USB serial adapter is attached: check the cable (a charge-only cable carries no data) and the USB port");

// A store with the stand-ins as its port source and adapter probe, and a card controller on it.
struct Fixture {
    FakePortSource ports;
    TableAdapterProbe probe;
    TestStore store{[this](const Services &services) { return services.with(ports).with(probe); }};
    PortChooser select;
    QAbstractItemModelTester tester{select.ports(), QAbstractItemModelTester::FailureReportingMode::QtTest};

    explicit Fixture(PortTable table = {})
        : ports(std::move(table)) {
        wire(select, store.store());
        select.setTitle(QStringLiteral("Flash"));
    }
};

} // namespace

Q_DECLARE_METATYPE(PortTable)
Q_DECLARE_METATYPE(QList<StrandedAdapter>)
Q_DECLARE_METATYPE(std::optional<SerialError>)

class TestPortChooser : public QObject {
    Q_OBJECT

private slots:
    void enumeration_data() {
        QTest::addColumn<PortTable>("table");
        QTest::addColumn<std::optional<SerialError>>("listingError");
        QTest::addColumn<QString>("expectedPorts");
        QTest::addColumn<QString>("expectedError");

        const std::optional<SerialError> noError;
        QTest::newRow("no ports") << PortTable{} << noError << ""
                                  << "";
        QTest::newRow("only other vendors")
            << PortTable{otherVendor("/dev/ttyUSB0", 0x0403), otherVendor("/dev/ttyACM0", 0x2341)} << noError
            << ""
            << "";
        QTest::newRow("two adapters in library order")
            << PortTable{FakePort::adapter("/dev/ttyUSB1", "USB2.0-Serial B"), otherVendor("/dev/ttyS0", 0),
                         FakePort::adapter("/dev/ttyUSB0", "USB2.0-Serial A")}
            << noError << "/dev/ttyUSB1=USB2.0-Serial B; /dev/ttyUSB0=USB2.0-Serial A"
            << "";
        QTest::newRow("vendor id unreadable is dropped")
            << PortTable{FakePort{"/dev/ttyS0", std::nullopt, QStringLiteral("ttyS0"), std::nullopt},
                         FakePort::adapter("/dev/ttyUSB0")}
            << noError << "/dev/ttyUSB0=USB Serial"
            << "";
        QTest::newRow("no description shows null")
            << PortTable{FakePort{"/dev/ttyUSB0", 0x1A86, std::nullopt, std::nullopt}} << noError
            << "/dev/ttyUSB0=null"
            << "";
        QTest::newRow("lookup error drops that port only")
            << PortTable{FakePort{"/dev/ttyUSB0", 0x1A86, QStringLiteral("A"), ioError},
                         FakePort::adapter("/dev/ttyUSB1", "B")}
            << noError << "/dev/ttyUSB1=B"
            << "Serial error: Input/output error (code 5)";
        QTest::newRow("listing error leaves an empty list")
            << PortTable{FakePort::adapter("/dev/ttyUSB0")}
            << std::optional<SerialError>(SerialError{QStringLiteral("Permission denied"), 13}) << ""
            << "Serial error: Permission denied (code 13)";
    }

    void enumeration() {
        QFETCH(PortTable, table);
        QFETCH(std::optional<SerialError>, listingError);
        QFETCH(QString, expectedPorts);
        QFETCH(QString, expectedError);

        Fixture f(table);
        f.ports.setListingError(listingError);
        f.select.componentComplete();

        QCOMPARE(offered(f.select.ports()), expectedPorts);
        QCOMPARE(f.select.hasPorts(), !expectedPorts.isEmpty());
        QCOMPARE(f.select.errorText(), expectedError);
        QCOMPARE(f.store.printedLines(),
                 expectedError.isEmpty() ? QStringList{} : QStringList{expectedError});
        QCOMPARE(f.select.heading(), QStringLiteral("No Port Selected"));
        QVERIFY(!f.store.store().serialProvider()->hasPort());
    }

    void everyErrorIsPrintedAndTheNextEnumerationClearsIt() {
        const SerialError denied{QStringLiteral("Permission denied"), 13};
        Fixture f({FakePort{"/dev/ttyUSB0", 0x1A86, QStringLiteral("A"), ioError},
                   FakePort{"/dev/ttyUSB1", 0x1A86, QStringLiteral("B"), denied}});
        QSignalSpy errorSpy(&f.select, &PortChooser::errorTextChanged);
        f.select.initPorts();
        QCOMPARE(f.select.errorText(), ioError.reason());
        QCOMPARE(f.store.printedLines(), (QStringList{ioError.reason(), denied.reason()}));

        f.ports.setPorts({FakePort::adapter("/dev/ttyUSB0")});
        f.select.initPorts();
        QCOMPARE(f.select.errorText(), QString());
        QCOMPARE(errorSpy.count(), 2);
        QCOMPARE(offered(f.select.ports()), QStringLiteral("/dev/ttyUSB0=USB Serial"));
    }

    // On Windows the library opens each USB port while it lists and at every lookup by
    // name: a listing is the one library listing and nothing more, and the card lists
    // only when it is made, refreshed or disconnected, never by itself: not in a quiet
    // spell of 3 s, longer than any polling a user would not notice as a flicker.
    void aListingIsOneLibraryListingAndTheCardListsOnlyWhenAsked() {
        Fixture f({FakePort::adapter("/dev/ttyUSB0", "A"), otherVendor("/dev/ttyS0", 0),
                   FakePort::adapter("/dev/ttyUSB1", "B")});
        f.select.componentComplete();
        QCOMPARE(f.ports.calls(), QStringList{"list"});
        QCOMPARE(offered(f.select.ports()), QStringLiteral("/dev/ttyUSB0=A; /dev/ttyUSB1=B"));

        f.ports.clearCalls();
        QTest::qWait(3000);
        QCOMPARE(f.ports.calls(), QStringList{});
        f.select.initPorts();
        QCOMPARE(f.ports.calls(), QStringList{"list"});
    }

    void refreshReplacesTheList() {
        Fixture f;
        f.select.initPorts();
        QSignalSpy hasPortsSpy(&f.select, &PortChooser::hasPortsChanged);
        QVERIFY(!f.select.hasPorts());

        f.ports.setPorts({FakePort::adapter("/dev/ttyUSB0", "A")});
        f.select.initPorts();
        QVERIFY(f.select.hasPorts());
        QCOMPARE(hasPortsSpy.count(), 1);

        f.ports.setPorts({FakePort::adapter("/dev/ttyUSB3", "C")});
        f.select.initPorts();
        QCOMPARE(offered(f.select.ports()), QStringLiteral("/dev/ttyUSB3=C"));
        QCOMPARE(f.store.store().serialProvider()->portName(), QString());
    }

    void selectingRecordsTheNameOnly() {
        Fixture f({FakePort::adapter("/dev/ttyUSB0")});
        f.select.initPorts();
        f.ports.clearCalls();
        QSignalSpy connectedSpy(&f.select, &PortChooser::connectedChanged);

        f.select.select(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(f.store.store().serialProvider()->portName(), QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(f.select.connected());
        QCOMPARE(connectedSpy.count(), 1);
        QCOMPARE(f.select.heading(), QStringLiteral("Connected to Device"));
        // The details shown beside the list are read; the port itself is left alone.
        QCOMPARE(f.ports.calls(), QStringList{"vendorId /dev/ttyUSB0"});
        QCOMPARE(f.ports.closedPorts(), QStringList{});
    }

    void readyLineFollowsTheTitle() {
        Fixture f;
        QCOMPARE(f.select.readyText(), QStringLiteral("Ready to Flash"));
        QSignalSpy spy(&f.select, &PortChooser::titleChanged);
        f.select.setTitle(QStringLiteral("Reset"));
        QCOMPARE(f.select.readyText(), QStringLiteral("Ready to Reset"));
        QCOMPARE(spy.count(), 1);
    }

    void disconnectEnumeratesBeforeClearing() {
        Fixture f({FakePort::adapter("/dev/ttyUSB0")});
        f.select.initPorts();
        f.select.select(QStringLiteral("/dev/ttyUSB0"));
        f.ports.clearCalls();
        f.ports.setPorts({FakePort::adapter("/dev/ttyUSB0"), FakePort::adapter("/dev/ttyUSB1", "B")});

        QStringList callsWhenCleared;
        QString portsWhenCleared;
        connect(f.store.store().serialProvider(), &Selection::portNameChanged, this, [&] {
            callsWhenCleared = f.ports.calls();
            portsWhenCleared = offered(f.select.ports());
        });
        f.select.disconnectPort();

        QCOMPARE(callsWhenCleared.value(0), QStringLiteral("list"));
        QCOMPARE(portsWhenCleared, QStringLiteral("/dev/ttyUSB0=USB Serial; /dev/ttyUSB1=B"));
        QCOMPARE(f.store.store().serialProvider()->portName(), QString());
        QVERIFY(!f.select.connected());
        QCOMPARE(f.ports.closedPorts(), QStringList{});
    }

    void withoutPortSourceNothingIsOffered() {
        TestStore store;
        PortChooser select;
        wire(select, store.store());
        select.initPorts();
        QVERIFY(!select.hasPorts());
        store.store().serialProvider()->setPortName(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(select.vendorIdText(), QStringLiteral("null"));
    }

    void deviceInfo_data() {
        QTest::addColumn<PortTable>("table");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("vendorId");
        QTest::addColumn<QString>("portName");
        QTest::addColumn<QString>("error");

        QTest::newRow("nothing selected") << PortTable{FakePort::adapter("/dev/ttyUSB0")} << ""
                                          << "None"
                                          << "None"
                                          << "";
        QTest::newRow("adapter selected") << PortTable{FakePort::adapter("/dev/ttyUSB0")} << "/dev/ttyUSB0"
                                          << "6790"
                                          << "/dev/ttyUSB0"
                                          << "";
        QTest::newRow("vendor id unreadable")
            << PortTable{FakePort{"/dev/ttyUSB0", std::nullopt, std::nullopt, std::nullopt}} << "/dev/ttyUSB0"
            << "null"
            << "/dev/ttyUSB0"
            << "";
        QTest::newRow("selected port unplugged") << PortTable{} << "/dev/ttyUSB0"
                                                 << "null"
                                                 << "/dev/ttyUSB0"
                                                 << "";
        QTest::newRow("lookup error")
            << PortTable{FakePort{"/dev/ttyUSB0", 0x1A86, std::nullopt, ioError}} << "/dev/ttyUSB0"
            << "null"
            << "/dev/ttyUSB0"
            << "Serial error: Input/output error (code 5)";
    }

    void deviceInfo() {
        QFETCH(PortTable, table);
        QFETCH(QString, selection);
        QFETCH(QString, vendorId);
        QFETCH(QString, portName);
        QFETCH(QString, error);

        Fixture f(table);
        PortChooser &info = f.select;
        f.store.store().serialProvider()->setPortName(selection);

        QCOMPARE(info.vendorIdText(), vendorId);
        QCOMPARE(info.portNameText(), portName);
        QCOMPARE(info.deviceErrorText(), error);
        QCOMPARE(f.store.printedLines(), error.isEmpty() ? QStringList{} : QStringList{error});
    }

    void deviceInfoReadsAgainOnEverySelectionChange() {
        Fixture f({FakePort::adapter("/dev/ttyUSB0"), FakePort::adapter("/dev/ttyUSB1")});
        PortChooser &info = f.select;
        QSignalSpy spy(&info, &PortChooser::deviceTextsChanged);
        f.ports.clearCalls();

        f.store.store().serialProvider()->setPortName(QStringLiteral("/dev/ttyUSB0"));
        f.store.store().serialProvider()->setPortName(QStringLiteral("/dev/ttyUSB1"));
        f.store.store().serialProvider()->setPortName(QString());
        QCOMPARE(f.ports.calls(), (QStringList{"vendorId /dev/ttyUSB0", "vendorId /dev/ttyUSB1"}));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(info.vendorIdText(), QStringLiteral("None"));
        QCOMPARE(info.portNameText(), QStringLiteral("None"));
    }

    // No port offered: one line says why, worked out at each enumeration from the listing
    // and the adapters the system shows without a port.
    void diagnosisLine_data() {
        QTest::addColumn<PortTable>("table");
        QTest::addColumn<std::optional<SerialError>>("listingError");
        QTest::addColumn<QList<StrandedAdapter>>("stranded");
        QTest::addColumn<QString>("expectedLine");

        const std::optional<SerialError> noError;
        const QList<StrandedAdapter> none;
        const PortTable others{FakePort{"/dev/ttyUSB0", 0x0403, QStringLiteral("FT232R USB UART"), std::nullopt},
                               FakePort{"/dev/ttyS0", std::nullopt, QStringLiteral("ttyS0"), std::nullopt},
                               FakePort{"/dev/ttyACM0", 0x2341, std::nullopt, std::nullopt}};
        QTest::newRow("nothing attached") << PortTable{} << noError << none << nothingAttachedLine;
        QTest::newRow("other vendors' adapters, a built-in port left out")
            << others << noError << none
            << "No adapter of the board's kind (vendor 1A86); found 2 other serial adapter(s): FT232R USB UART "
               "(/dev/ttyUSB0), no description (/dev/ttyACM0)";
        QTest::newRow("a stranded adapter comes before other vendors'")
            << others << noError << QList<StrandedAdapter>{noDriver} << noDriverLine;
        QTest::newRow("two stranded adapters")
            << PortTable{} << noError << QList<StrandedAdapter>{noDriver, noDriver}
            << noDriverLine + " (1 more adapter(s) of its kind like it)";
        QTest::newRow("a failed listing says why itself") << PortTable{} << std::optional<SerialError>(ioError) << none
                                                         << "";
        QTest::newRow("a failed listing still names a stranded adapter")
            << PortTable{} << std::optional<SerialError>(ioError) << QList<StrandedAdapter>{noDriver} << noDriverLine;
        QTest::newRow("a port offered: nothing to say")
            << PortTable{FakePort::adapter("/dev/ttyUSB0")} << noError << QList<StrandedAdapter>{noDriver} << "";
    }

    void diagnosisLine() {
        QFETCH(PortTable, table);
        QFETCH(std::optional<SerialError>, listingError);
        QFETCH(QList<StrandedAdapter>, stranded);
        QFETCH(QString, expectedLine);

        Fixture f(table);
        f.ports.setListingError(listingError);
        f.probe.stranded = stranded;
        QSignalSpy changed(&f.select, &PortChooser::diagnosisTextChanged);
        f.select.initPorts();
        QCOMPARE(f.select.diagnosisText(), expectedLine);
        QVERIFY(!changed.isEmpty());
        // A card that offers a port asks the system nothing more.
        QCOMPARE(f.probe.strandedAsked > 0, f.select.ports()->rowCount() == 0);
    }

    // The line follows every enumeration: plugging the adapter in and refreshing clears
    // it, and it is asked for once per empty listing, never while ports are offered.
    void diagnosisFollowsEachEnumeration() {
        Fixture f;
        QCOMPARE(f.select.diagnosisText(), QString()); // nothing listed yet, nothing said
        f.select.initPorts();
        QCOMPARE(f.select.diagnosisText(), nothingAttachedLine);
        f.probe.strandedAsked = 0;
        f.probe.stranded = {noDriver};
        f.select.initPorts();
        QCOMPARE(f.select.diagnosisText(), noDriverLine);
        QCOMPARE(f.probe.strandedAsked, 1);

        f.ports.setPorts({FakePort::adapter("/dev/ttyUSB0")});
        f.select.initPorts();
        f.select.initPorts();
        QCOMPARE(f.select.diagnosisText(), QString());
        QCOMPARE(f.probe.strandedAsked, 1);
    }

    // A chosen port this user may not open is said at once, and only while it is chosen;
    // Disconnect brings the unconnected look's line back.
    void aChosenPortNotOpenToThisUserIsSaid() {
        Fixture f({FakePort::adapter("/dev/ttyUSB0"), FakePort::adapter("/dev/ttyUSB1")});
        const QString denied = QStringLiteral("This user may not open /dev/ttyUSB0 (...): join the group dialout");
        f.probe.accessProblems.insert(QStringLiteral("/dev/ttyUSB0"), denied);
        QCOMPARE(f.select.diagnosisText(), QString());

        QSignalSpy changed(&f.select, &PortChooser::diagnosisTextChanged);
        f.select.select(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(f.select.diagnosisText(), denied);
        QVERIFY(!changed.isEmpty());
        f.select.select(QStringLiteral("/dev/ttyUSB1"));
        QCOMPARE(f.select.diagnosisText(), QString());
        f.select.select(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(f.select.diagnosisText(), denied);

        f.ports.setPorts({});
        f.select.disconnectPort();
        QVERIFY(!f.select.connected());
        QCOMPARE(f.select.diagnosisText(), nothingAttachedLine);
    }

    // Nothing is cached: a port unplugged after it was chosen shows at the next read.
    void deviceInfoReadsTheLibraryAgainWhenAsked() {
        Fixture f({FakePort::adapter("/dev/ttyUSB0")});
        PortChooser &info = f.select;
        f.store.store().serialProvider()->setPortName(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(info.vendorIdText(), QStringLiteral("6790"));

        f.ports.setPorts({});
        QCOMPARE(info.vendorIdText(), QStringLiteral("6790"));
        info.readDevice();
        QCOMPARE(info.vendorIdText(), QStringLiteral("null"));
        QCOMPARE(info.portNameText(), QStringLiteral("/dev/ttyUSB0"));
    }
};

QTEST_GUILESS_MAIN(TestPortChooser)
#include "tst_portchooser.moc"
