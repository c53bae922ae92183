#include "FakePortSource.h"
#include "QmlTestEngine.h"
#include "TableAdapterProbe.h"
#include "TestStore.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

// Lets the QML tests set the stand-in's port table and read printed lines.
class SerialTestPorts : public QObject {
    Q_OBJECT

public:
    SerialTestPorts(FakePortSource *ports, TableAdapterProbe *probe, TestStore *store)
        : m_ports(ports)
        , m_probe(probe)
        , m_store(store) {}

    /// Offers the given adapters, each a [name, description] pair, in order.
    Q_INVOKABLE void offerAdapters(const QVariantList &adapters) {
        QList<FakePort> table;
        for (const QVariant &adapter : adapters) {
            const QStringList pair = adapter.toStringList();
            table.append(FakePort::adapter(pair.value(0), pair.value(1)));
        }
        m_ports->setPorts(table);
        m_ports->setListingError(std::nullopt);
        m_probe->stranded.clear();
        m_probe->accessProblems.clear();
    }
    /// The system shows an adapter of the board's vendor without a driver.
    Q_INVOKABLE void strandAdapter() {
        m_probe->stranded = {StrandedAdapter{QStringLiteral("USB Serial (1a86:7523, USB 1-2)"),
                                             QStringLiteral("no driver took it"),
                                             QStringLiteral("load the ch341 module (sudo modprobe ch341)")}};
    }
    /// This user may not open the port: the probe says so in these words.
    Q_INVOKABLE void denyAccess(const QString &portName, const QString &text) {
        m_probe->accessProblems.insert(portName, text);
    }
    Q_INVOKABLE void failListing(const QString &message, int code) {
        m_ports->setListingError(SerialError{message, code});
    }
    Q_INVOKABLE QStringList calls() const { return m_ports->calls(); }
    Q_INVOKABLE QStringList printedLines() const { return m_store->printedLines(); }

private:
    FakePortSource *m_ports;
    TableAdapterProbe *m_probe;
    TestStore *m_store;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) {
        prepareQmlTestEngine(engine, &m_store.store());
        engine->rootContext()->setContextProperty(QStringLiteral("testPorts"), &m_control);
    }

private:
    FakePortSource m_ports;
    TableAdapterProbe m_probe;
    TestStore m_store{[this](const Services &services) { return services.with(m_ports).with(m_probe); }};
    SerialTestPorts m_control{&m_ports, &m_probe, &m_store};
};

QUICK_TEST_MAIN_WITH_SETUP(tst_serialcard, Setup)
#include "tst_serialcard_setup.moc"
