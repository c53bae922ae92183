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

SerialResult<QStringList> FakePortSource::portNames() {
    m_calls.append(QStringLiteral("list"));
    if (m_listingError)
        return *m_listingError;
    QStringList names;
    for (const FakePort &port : m_ports)
        names.append(port.name);
    return names;
}

template <typename T>
SerialResult<std::optional<T>> FakePortSource::read(const QString &call, const QString &portName,
                                                    std::optional<T> FakePort::*field) {
    m_calls.append(call + QLatin1Char(' ') + portName);
    const FakePort *port = find(portName);
    if (!port)
        return std::optional<T>();
    if (port->lookupError)
        return *port->lookupError;
    return port->*field;
}

SerialResult<std::optional<int>> FakePortSource::vendorId(const QString &portName) {
    return read(QStringLiteral("vendorId"), portName, &FakePort::vendorId);
}

SerialResult<std::optional<QString>> FakePortSource::description(const QString &portName) {
    return read(QStringLiteral("description"), portName, &FakePort::description);
}

SerialResult<bool> FakePortSource::closePortByName(const QString &portName) {
    m_calls.append(QStringLiteral("close ") + portName);
    m_closed.append(portName);
    const FakePort *port = find(portName);
    if (!port)
        return false;
    if (port->lookupError)
        return *port->lookupError;
    return true;
}
