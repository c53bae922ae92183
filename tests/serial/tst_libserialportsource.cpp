#include "LibSerialPortSource.h"

#include <QTest>

#include <cerrno>
#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Plays libserialport: a table of ports, scripted failures, and a log of every call,
// so the wrapper's error rule and its freeing of handles can be checked.
class ScriptedLibrary {
public:
    struct Port {
        QByteArray name; // null: the library hands back a null name
        sp_return vendorResult = SP_OK;
        int vendorId = 0x1A86;
        QByteArray description; // null: the library hands back a null description
    };

    QList<Port> ports;
    sp_return listResult = SP_OK;
    sp_return lookupResult = SP_OK;
    int errorCode = 0;
    QByteArray errorMessage = "scripted failure";
    QStringList log;
    int liveHandles = 0;
    int liveMessages = 0;
    bool listFreed = false;

    SerialLibrary calls() {
        SerialLibrary calls;
        calls.listPorts = [this](sp_port ***list) {
            log << "listPorts";
            if (listResult != SP_OK)
                return listResult;
            m_list.clear();
            for (Port &port : ports)
                m_list.push_back(handle(port));
            m_list.push_back(nullptr);
            *list = m_list.data();
            return SP_OK;
        };
        calls.portName = [](const sp_port *port) { return nullOr(portOf(port)->name); };
        calls.freePortList = [this](sp_port **) {
            log << "freePortList";
            listFreed = true;
        };
        calls.portByName = [this](const char *name, sp_port **port) {
            log << QStringLiteral("portByName ") + QString::fromUtf8(name);
            *port = nullptr;
            if (lookupResult != SP_OK)
                return lookupResult;
            for (Port &candidate : ports) {
                if (candidate.name == name) {
                    *port = handle(candidate);
                    ++liveHandles;
                    return SP_OK;
                }
            }
            return SP_ERR_ARG;
        };
        calls.freePort = [this](sp_port *) {
            log << "freePort";
            --liveHandles;
        };
        calls.usbVidPid = [this](const sp_port *port, int *vendorId, int *productId) {
            log << "usbVidPid";
            if (productId)
                log << "productId asked";
            const Port *p = portOf(port);
            if (p->vendorResult == SP_OK)
                *vendorId = p->vendorId;
            return p->vendorResult;
        };
        calls.portDescription = [](const sp_port *port) { return nullOr(portOf(port)->description); };
        calls.closePort = [this](sp_port *) {
            log << "close";
            return SP_ERR_ARG;
        };
        calls.lastErrorCode = [this] {
            log << "lastErrorCode";
            return errorCode;
        };
        calls.lastErrorMessage = [this] {
            log << "lastErrorMessage";
            ++liveMessages;
            return strdup(errorMessage.constData());
        };
        calls.freeErrorMessage = [this](char *message) {
            log << "freeErrorMessage";
            --liveMessages;
            std::free(message);
        };
        calls.clearErrorCode = [this] { log << "clearErrorCode"; };
        return calls;
    }

private:
    static sp_port *handle(Port &port) { return reinterpret_cast<sp_port *>(&port); }
    static const Port *portOf(const sp_port *port) { return reinterpret_cast<const Port *>(port); }
    static char *nullOr(const QByteArray &bytes) {
        return bytes.isNull() ? nullptr : const_cast<char *>(bytes.constData());
    }

    std::vector<sp_port *> m_list;
};

} // namespace

class TestLibSerialPortSource : public QObject {
    Q_OBJECT

private slots:
    // Everything the card shows of a port comes from the list's own entries: on Windows
    // every lookup by name opens the USB port once more.
    void listingReadsEachEntryWithoutLookingItUp() {
        ScriptedLibrary library;
        library.ports = {{"/dev/ttyUSB1", SP_OK, 0x1A86, "USB2.0-Serial"},
                         {QByteArray()},
                         {"/dev/ttyS0", SP_ERR_ARG, 0, QByteArray()},
                         {"/dev/ttyUSB0", SP_OK, 0x0403, "FT232R"}};
        LibSerialPortSource source(library.calls());
        const auto listing = source.listPorts();
        QVERIFY(listing.ok());
        QStringList rows;
        for (const ListedPort &port : listing.value()) {
            QVERIFY(port.vendorId.ok());
            rows << QStringLiteral("%1 %2 %3")
                        .arg(port.name,
                             port.vendorId.value() ? QString::number(*port.vendorId.value()) : QStringLiteral("-"),
                             port.description.value_or(QStringLiteral("<none>")));
        }
        QCOMPARE(rows, (QStringList{"/dev/ttyUSB1 6790 USB2.0-Serial", "/dev/ttyS0 - <none>",
                                    "/dev/ttyUSB0 1027 FT232R"}));
        QVERIFY(library.listFreed);
        QCOMPARE(library.log.count("listPorts"), 1);
        QVERIFY(!library.log.join(' ').contains("portByName"));
        QCOMPARE(library.liveHandles, 0);
    }

    // Status-returning calls: a negative result is an error only when the system
    // reported a code; otherwise it is the ordinary "nothing" answer.
    void errorRule_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");

        QTest::newRow("list fails, no code") << "list" << int(SP_ERR_FAIL) << 0 << "ports [0]";
        QTest::newRow("list fails with code") << "list" << int(SP_ERR_FAIL) << 5 << "error 5";
        QTest::newRow("list out of memory, no code") << "list" << int(SP_ERR_MEM) << 0 << "ports [0]";
        QTest::newRow("listed vendor id not USB, no code") << "listed vendor" << int(SP_ERR_ARG) << 0 << "vendor none";
        QTest::newRow("listed vendor id fails with code") << "listed vendor" << int(SP_ERR_FAIL) << 13 << "error 13";
        QTest::newRow("lookup fails, no code") << "lookup" << int(SP_ERR_ARG) << 0 << "vendor none";
        QTest::newRow("lookup fails with code") << "lookup" << int(SP_ERR_FAIL) << 2 << "error 2";
        QTest::newRow("vendor id not USB, no code") << "vendor" << int(SP_ERR_ARG) << 0 << "vendor none";
        QTest::newRow("vendor id unsupported, no code") << "vendor" << int(SP_ERR_SUPP) << 0 << "vendor none";
        QTest::newRow("vendor id fails with code") << "vendor" << int(SP_ERR_FAIL) << 13 << "error 13";
        QTest::newRow("nothing fails") << "" << int(SP_OK) << 0 << "vendor 6790";
    }

    void errorRule() {
        QFETCH(QString, failing);
        QFETCH(int, result);
        QFETCH(int, code);
        QFETCH(QString, expected);

        ScriptedLibrary library;
        library.ports = {{"/dev/ttyUSB0"}};
        library.errorCode = code;
        library.errorMessage = "Input/output error";
        if (failing == "list")
            library.listResult = sp_return(result);
        else if (failing == "lookup")
            library.lookupResult = sp_return(result);
        else if (failing == "vendor" || failing == "listed vendor")
            library.ports[0].vendorResult = sp_return(result);
        LibSerialPortSource source(library.calls());

        QString got;
        QString message;
        const auto describe = [&message](const Result<std::optional<int>, SerialError> &vendorId) {
            if (!vendorId.ok()) {
                message = vendorId.failure().message;
                return QStringLiteral("error %1").arg(vendorId.failure().code);
            }
            return vendorId.value() ? QStringLiteral("vendor %1").arg(*vendorId.value()) : QStringLiteral("vendor none");
        };
        if (failing == "list") {
            const auto listing = source.listPorts();
            got = !listing.ok() ? QStringLiteral("error %1").arg(listing.failure().code)
                                : QStringLiteral("ports [%1]").arg(listing.value().size());
            if (!listing.ok())
                message = listing.failure().message;
        } else if (failing == "listed vendor") {
            const auto listing = source.listPorts();
            QVERIFY(listing.ok());
            QCOMPARE(listing.value().size(), 1);
            got = describe(listing.value().first().vendorId);
        } else {
            got = describe(source.vendorId(QStringLiteral("/dev/ttyUSB0")));
        }
        if (got.startsWith(QStringLiteral("error")))
            QCOMPARE(message, QStringLiteral("Input/output error"));
        QCOMPARE(got, expected);
        QCOMPARE(library.liveHandles, 0);
        QCOMPARE(library.liveMessages, 0);
        QVERIFY(!library.log.contains("productId asked"));
    }

    void systemCodeIsClearedBeforeEachStatusCall() {
        ScriptedLibrary library;
        library.ports = {{"/dev/ttyS0", SP_ERR_ARG, 0, "ttyS0"}};
        LibSerialPortSource source(library.calls());
        source.vendorId(QStringLiteral("/dev/ttyS0"));
        QCOMPARE(library.log,
                 (QStringList{"clearErrorCode", "portByName /dev/ttyS0", "clearErrorCode", "usbVidPid",
                              "lastErrorCode", "lastErrorMessage", "freeErrorMessage", "freePort"}));
    }

    void realLibraryReportsNoCodeAfterClearing() {
        const SerialLibrary library = SerialLibrary::system();
        // The library reports the system's own last error: GetLastError() on Windows.
#ifdef Q_OS_WIN
        SetLastError(ERROR_FILE_NOT_FOUND);
        QCOMPARE(library.lastErrorCode(), int(ERROR_FILE_NOT_FOUND));
#else
        errno = ENOENT;
        QCOMPARE(library.lastErrorCode(), ENOENT);
#endif
        library.clearErrorCode();
        QCOMPARE(library.lastErrorCode(), 0);
    }

    void lookupErrorReachesVendorIdAndClose() {
        ScriptedLibrary library;
        library.ports = {{"/dev/ttyUSB0"}};
        library.lookupResult = SP_ERR_FAIL;
        library.errorCode = 2;
        library.errorMessage = "No such file or directory";
        LibSerialPortSource source(library.calls());
        const SerialError expected{QStringLiteral("No such file or directory"), 2};
        const auto vendorId = source.vendorId(QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(!vendorId.ok());
        QCOMPARE(vendorId.failure(), expected);
        const auto closed = source.closePortByName(QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(!closed.ok());
        QCOMPARE(closed.failure(), expected);
        QVERIFY(!library.log.contains("close"));
    }

    void closeByNameClosesAndFreesTheHandle() {
        ScriptedLibrary library;
        library.ports = {{"/dev/ttyUSB0"}};
        LibSerialPortSource source(library.calls());
        const auto closed = source.closePortByName(QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(closed.ok());
        QVERIFY(closed.value());
        // The close answers with an error (the handle was never opened); it is ignored.
        QCOMPARE(library.log.mid(1), (QStringList{"portByName /dev/ttyUSB0", "close", "freePort"}));

        const auto missing = source.closePortByName(QStringLiteral("/dev/ttyUSB9"));
        QVERIFY(missing.ok());
        QVERIFY(!missing.value());
        QCOMPARE(library.liveHandles, 0);
    }

    void namesReachTheLibraryAsUtf8() {
        ScriptedLibrary library;
        library.ports = {{QByteArray("/dev/serial/by-id/usb-Gerät-port0"), SP_OK, 0x1A86, "x"}};
        LibSerialPortSource source(library.calls());
        const auto listing = source.listPorts();
        QCOMPARE(listing.value().size(), 1);
        QCOMPARE(listing.value().first().name, QStringLiteral("/dev/serial/by-id/usb-Ger\u00e4t-port0"));
        const auto vendorId = source.vendorId(listing.value().first().name);
        QCOMPARE(vendorId.value(), std::optional<int>(0x1A86));
    }

    // Windows hands over descriptions in its ANSI code page (the rows name it); other
    // systems in UTF-8, with Latin-1 for older drivers.
    void descriptionDecoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("windowsCodePage");
        QTest::addColumn<QString>("expected");
        const QByteArray cyrillicCp1251("\xcf\xee\xf0\xf2 USB-SERIAL"); // "Порт" in CP1251
#ifdef Q_OS_WIN
        QTest::newRow("ascii") << QByteArray("USB2.0-Serial") << 1252 << QStringLiteral("USB2.0-Serial");
        QTest::newRow("CP1251 bytes")
            << cyrillicCp1251 << 1251 << QStringLiteral("\u041f\u043e\u0440\u0442 USB-SERIAL");
        QTest::newRow("CP1252 bytes")
            << QByteArray("Ger\xe4t \xb5") << 1252 << QStringLiteral("Ger\u00e4t \u00b5");
        QTest::newRow("CP1253 bytes") << QByteArray("\xd3\xf5\xf3\xea\xe5\xf5\xde") << 1253
                                      << QStringLiteral("\u03a3\u03c5\u03c3\u03ba\u03b5\u03c5\u03ae");
        QTest::newRow("empty") << QByteArray("") << 1252 << QString();
#else
        QTest::newRow("ascii") << QByteArray("USB2.0-Serial") << 0 << QStringLiteral("USB2.0-Serial");
        QTest::newRow("valid UTF-8") << QByteArray("Ger\xc3\xa4t \xe2\x80\x93 CH340") << 0
                                     << QStringLiteral("Ger\u00e4t \u2013 CH340");
        QTest::newRow("Latin-1 bytes")
            << QByteArray("Ger\xe4t \xb5") << 0 << QStringLiteral("Ger\u00e4t \u00b5");
        QTest::newRow("CP1251 bytes")
            << cyrillicCp1251 << 0 << QStringLiteral("\u00cf\u00ee\u00f0\u00f2 USB-SERIAL");
        QTest::newRow("UTF-8 cut off at the end")
            << QByteArray("caf\xc3") << 0 << QStringLiteral("caf\u00c3");
        QTest::newRow("empty") << QByteArray("") << 0 << QString();
#endif
    }

    void descriptionDecoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, windowsCodePage);
        QFETCH(QString, expected);
#ifdef Q_OS_WIN
        const auto decoded =
            LibSerialPortSource::decodeDescription(bytes.constData(), unsigned(windowsCodePage));
#else
        Q_UNUSED(windowsCodePage);
        const auto decoded = LibSerialPortSource::decodeDescription(bytes.constData());
#endif
        QVERIFY(decoded.has_value());
        QCOMPARE(*decoded, expected);
    }

    void nullDescriptionHasNoValue() {
        QVERIFY(!LibSerialPortSource::decodeDescription(nullptr).has_value());
    }
};

QTEST_GUILESS_MAIN(TestLibSerialPortSource)
#include "tst_libserialportsource.moc"
