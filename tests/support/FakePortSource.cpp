#include "FakePortSource.h"

FakePort FakePort::adapter(const QString &name, const QString &description)
{
    return FakePort{name, 0x1A86, description, std::nullopt};
}

FakePortSource::FakePortSource(QList<FakePort> ports)
    : m_ports(std::move(ports))
{
}

const FakePort *FakePortSource::find(const QString &portName) const
{
    for (const FakePort &port : m_ports) {
        if (port.name == portName)
            return &port;
    }
    return nullptr;
}

SerialResult<QStringList> FakePortSource::portNames()
{
    m_calls.append(QStringLiteral("list"));
    if (m_listingError)
        return *m_listingError;
    QStringList names;
    for (const FakePort &port : m_ports)
        names.append(port.name);
    return names;
}

SerialResult<std::optional<int>> FakePortSource::vendorId(const QString &portName)
{
    m_calls.append(QStringLiteral("vendorId ") + portName);
    const FakePort *port = find(portName);
    if (!port)
        return std::optional<int>();
    if (port->lookupError)
        return *port->lookupError;
    return port->vendorId;
}

SerialResult<std::optional<QString>> FakePortSource::description(const QString &portName)
{
    m_calls.append(QStringLiteral("description ") + portName);
    const FakePort *port = find(portName);
    if (!port)
        return std::optional<QString>();
    if (port->lookupError)
        return *port->lookupError;
    return port->description;
}

SerialResult<bool> FakePortSource::closePortByName(const QString &portName)
{
    m_calls.append(QStringLiteral("close ") + portName);
    m_closed.append(portName);
    const FakePort *port = find(portName);
    if (!port)
        return false;
    if (port->lookupError)
        return *port->lookupError;
    return true;
}
