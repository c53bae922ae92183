#include "FakePortSource.h"

FakePort FakePort::adapter(const QString &name, const QString &description) {
    return FakePort{name, 0x1A86, description, std::nullopt};
}

FakePortSource::FakePortSource(QList<FakePort> ports)
    : m_ports(std::move(ports)) {}

const FakePort *FakePortSource::find(const QString &portName) const {
    for (const FakePort &port : m_ports) {
        if (port.name == portName)
            return &port;
    }
    return nullptr;
}

Result<std::optional<int>, SerialError> FakePortSource::vendorIdOf(const FakePort &port) {
    if (port.lookupError)
        return *port.lookupError;
    return port.vendorId;
}

Result<QList<ListedPort>, SerialError> FakePortSource::listPorts() {
    m_calls.append(QStringLiteral("list"));
    if (m_listingError)
        return *m_listingError;
    QList<ListedPort> listed;
    for (const FakePort &port : m_ports)
        listed.append(ListedPort{port.name, vendorIdOf(port), port.description});
    return listed;
}

Result<std::optional<int>, SerialError> FakePortSource::vendorId(const QString &portName) {
    m_calls.append(QStringLiteral("vendorId ") + portName);
    const FakePort *port = find(portName);
    if (!port)
        return std::optional<int>();
    return vendorIdOf(*port);
}

Result<bool, SerialError> FakePortSource::closePortByName(const QString &portName) {
    m_calls.append(QStringLiteral("close ") + portName);
    m_closed.append(portName);
    const FakePort *port = find(portName);
    if (!port)
        return false;
    if (port->lookupError)
        return *port->lookupError;
    return true;
}
