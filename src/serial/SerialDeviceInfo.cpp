#include "serial/SerialDeviceInfo.h"

#include "serial/PortSource.h"

void SerialDeviceInfo::setStore(Store *store) {
    if (m_store == store)
        return;
    if (m_store)
        m_store->disconnect(this);
    m_store = store;
    if (m_store)
        connect(m_store, &Store::serialProviderChanged, this, &SerialDeviceInfo::read);
    emit storeChanged();
    read();
}

void SerialDeviceInfo::read() {
    const QString none = QStringLiteral("None");
    const QString null = QStringLiteral("null");
    QString vendorIdText = none;
    QString portNameText = none;
    QString errorText;
    if (m_store && m_store->hasSelectedPort()) {
        const QString name = m_store->serialProvider();
        portNameText = name;
        vendorIdText = null;
        if (PortSource *source = m_store->services().portSource) {
            const auto vendorId = source->vendorId(name);
            if (vendorId.hasError()) {
                errorText = vendorId.error().displayText();
                m_store->printLine(errorText);
            } else if (vendorId.value()) {
                vendorIdText = QString::number(*vendorId.value());
            }
        }
    }
    m_vendorIdText = vendorIdText;
    m_portNameText = portNameText;
    m_errorText = errorText;
    emit textsChanged();
}
