#include "SerialSelect.h"

#include "ControllerInput.h"

#include "StandardOutput.h"

#include <optional>

SerialSelect::SerialSelect(QObject *parent)
    : QObject(parent)
    , m_ports(new SerialPortModel(this)) {
    connect(m_ports, &SerialPortModel::countChanged, this, &SerialSelect::hasPortsChanged);
}

void SerialSelect::setSerialProvider(Selection *serialProvider) {
    const bool wasConnected = connected();
    if (!setInput(m_serialProvider, serialProvider, &Selection::portNameChanged, this, &SerialSelect::connectedChanged))
        return;
    emit inputsChanged();
    if (connected() != wasConnected)
        emit connectedChanged();
}

void SerialSelect::setPortSource(PortSource *portSource) {
    if (setInput(m_portSource, portSource))
        emit inputsChanged();
}

void SerialSelect::setStandardOutput(QIODevice *standardOutput) {
    if (setInput(m_standardOutput, standardOutput))
        emit inputsChanged();
}

void SerialSelect::setTitle(const QString &title) {
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

bool SerialSelect::connected() const {
    return m_serialProvider && m_serialProvider->hasPort();
}

QString SerialSelect::heading() const {
    return connected() ? QStringLiteral("Connected to Device") : QStringLiteral("No Port Selected");
}

QString SerialSelect::readyText() const {
    return QStringLiteral("Ready to ") + m_title;
}

void SerialSelect::componentComplete() {
    initPorts();
}

void SerialSelect::initPorts() {
    PortSource *source = m_portSource;
    if (!source) // not wired up yet
        return;

    std::optional<SerialError> firstError;
    const auto report = [&](const SerialError &error) {
        writeLine(m_standardOutput, error.reason());
        if (!firstError)
            firstError = error;
    };

    QList<SerialPortEntry> kept;
    const SerialResult<QStringList> names = source->portNames();
    if (names.hasError())
        report(names.error());
    const QStringList listed = names.hasError() ? QStringList{} : names.value();
    for (const QString &name : listed) {
        const auto vendorId = source->vendorId(name);
        if (vendorId.hasError()) {
            report(vendorId.error());
            continue;
        }
        if (vendorId.value() != adapterVendorId)
            continue;
        const auto description = source->description(name);
        if (description.hasError()) {
            report(description.error());
            continue;
        }
        kept.append({name, description.value().value_or(QStringLiteral("null"))});
    }
    m_ports->replace(kept);
    setErrorText(firstError ? firstError->reason() : QString());
}

void SerialSelect::select(const QString &portName) {
    if (m_serialProvider && !portName.isEmpty())
        m_serialProvider->setPortName(portName);
}

void SerialSelect::disconnectPort() {
    initPorts();
    if (m_serialProvider)
        m_serialProvider->setPortName(QString());
}

void SerialSelect::setErrorText(const QString &text) {
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}
