#include "PortChooser.h"

#include "ControllerInput.h"
#include "StandardOutput.h"


PortChooser::PortChooser(QObject *parent)
    : QObject(parent)
    , m_ports(new SerialPortModel(this)) {
    connect(m_ports, &SerialPortModel::countChanged, this, &PortChooser::hasPortsChanged);
}

void PortChooser::setSerialProvider(Selection *serialProvider) {
    const bool wasConnected = connected();
    if (!setInput(m_serialProvider, serialProvider, &Selection::portNameChanged, this,
                  &PortChooser::followSelection))
        return;
    emit inputsChanged();
    if (connected() != wasConnected)
        emit connectedChanged();
    readDeviceWhenComplete();
}

void PortChooser::setPortSource(PortSource *portSource) {
    if (!setInput(m_portSource, portSource))
        return;
    emit inputsChanged();
    readDeviceWhenComplete();
}

void PortChooser::setAdapterProbe(AdapterProbe *adapterProbe) {
    if (!setInput(m_adapterProbe, adapterProbe))
        return;
    emit inputsChanged();
    readDeviceWhenComplete();
}

void PortChooser::setStandardOutput(QIODevice *standardOutput) {
    if (setInput(m_standardOutput, standardOutput))
        emit inputsChanged();
}

void PortChooser::setTitle(const QString &title) {
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

bool PortChooser::connected() const {
    return m_serialProvider && m_serialProvider->hasPort();
}

QString PortChooser::heading() const {
    return connected() ? QStringLiteral("Connected to Device") : QStringLiteral("No Port Selected");
}

QString PortChooser::readyText() const {
    return QStringLiteral("Ready to ") + m_title;
}

void PortChooser::componentComplete() {
    m_complete = true;
    initPorts();
    readDevice();
}

void PortChooser::followSelection() {
    emit connectedChanged();
    emit diagnosisTextChanged();
    readDevice();
}

QString PortChooser::diagnosisText() const {
    if (connected())
        return m_accessText;
    return hasPorts() ? QString() : m_noPortText;
}

void PortChooser::setDiagnosisPart(QString &part, const QString &text) {
    if (part == text)
        return;
    const QString before = diagnosisText();
    part = text;
    if (diagnosisText() != before)
        emit diagnosisTextChanged();
}

void PortChooser::initPorts() {
    PortSource *source = m_portSource;
    if (!source) // not wired up yet
        return;

    const PortListing listing = m_ports->reload(*source, m_adapterProbe);
    for (const SerialError &error : listing.errors)
        writeLine(m_standardOutput, error.reason());
    setErrorText(listing.errors.isEmpty() ? QString() : listing.errors.first().reason());
    // The list itself may have changed from empty to not: the line is told in any case.
    m_noPortText = listing.noPortText;
    emit diagnosisTextChanged();
}

void PortChooser::select(const QString &portName) {
    if (m_serialProvider && !portName.isEmpty())
        m_serialProvider->setPortName(portName);
}

void PortChooser::disconnectPort() {
    initPorts();
    if (m_serialProvider)
        m_serialProvider->setPortName(QString());
}

void PortChooser::setErrorText(const QString &text) {
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void PortChooser::readDeviceWhenComplete() {
    if (m_complete)
        readDevice();
}

void PortChooser::readDevice() {
    const QString none = QStringLiteral("None");
    const QString null = QStringLiteral("null");
    QString vendorIdText = none;
    QString portNameText = none;
    QString errorText;
    QString accessText;
    if (m_serialProvider && m_serialProvider->hasPort()) {
        const QString name = m_serialProvider->portName();
        portNameText = name;
        vendorIdText = null;
        if (m_portSource) {
            const auto vendorId = m_portSource->vendorId(name);
            if (!vendorId.ok()) {
                errorText = vendorId.failure().reason();
                writeLine(m_standardOutput, errorText);
            } else if (vendorId.value()) {
                vendorIdText = QString::number(*vendorId.value());
            }
        }
        // Before a run fails on it: the device file's permissions, read without opening it.
        if (m_adapterProbe)
            accessText = m_adapterProbe->accessProblem(name).value_or(QString());
    }
    m_vendorIdText = vendorIdText;
    m_portNameText = portNameText;
    m_deviceErrorText = errorText;
    emit deviceTextsChanged();
    setDiagnosisPart(m_accessText, accessText);
}
