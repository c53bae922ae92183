#include "SerialDeviceInfo.h"

#include "ControllerInput.h"
#include "StandardOutput.h"

void SerialDeviceInfo::setSerialProvider(Selection *serialProvider) {
    if (!setInput(m_serialProvider, serialProvider, &Selection::portNameChanged, this, &SerialDeviceInfo::read))
        return;
    emit inputsChanged();
    readWhenComplete();
}

void SerialDeviceInfo::setPortSource(PortSource *portSource) {
    if (!setInput(m_portSource, portSource))
        return;
    emit inputsChanged();
    readWhenComplete();
}

void SerialDeviceInfo::setStandardOutput(QIODevice *standardOutput) {
    if (setInput(m_standardOutput, standardOutput))
        emit inputsChanged();
}

void SerialDeviceInfo::componentComplete() {
    m_complete = true;
    read();
}

void SerialDeviceInfo::readWhenComplete() {
    if (m_complete)
        read();
}

void SerialDeviceInfo::read() {
    const QString none = QStringLiteral("None");
    const QString null = QStringLiteral("null");
    QString vendorIdText = none;
    QString portNameText = none;
    QString errorText;
    if (m_serialProvider && m_serialProvider->hasPort()) {
        const QString name = m_serialProvider->portName();
        portNameText = name;
        vendorIdText = null;
        if (m_portSource) {
            const auto vendorId = m_portSource->vendorId(name);
            if (vendorId.hasError()) {
                errorText = vendorId.error().reason();
                writeLine(m_standardOutput, errorText);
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
