/*
 * Lists the ports whose USB vendor matches the adapter's, and passes the user's choice on to the
 * store. The selection itself lives in the store, so connected() and heading() are derived from it
 * on each call. Enumeration runs when the QML component is complete and again on disconnecting.
 * Errors met on the way are printed through the store, and the first one becomes the error text.
 */
#include "serial/SerialSelect.h"

#include "serial/PortSource.h"

#include <optional>

SerialSelect::SerialSelect(QObject *parent)
    : QObject(parent)
    , m_ports(new SerialPortModel(this)) {
    connect(m_ports, &SerialPortModel::countChanged, this, &SerialSelect::hasPortsChanged);
}

void SerialSelect::setStore(Store *store) {
    if (m_store == store)
        return;
    // Taken before m_store changes, since connected() reads it; the comparison below then emits
    // only if the answer differs between the two stores.
    const bool wasConnected = connected();
    if (m_store)
        m_store->disconnect(this);
    m_store = store;
    if (m_store)
        connect(m_store, &Store::serialProviderChanged, this, &SerialSelect::connectedChanged);
    emit storeChanged();
    if (connected() != wasConnected)
        emit connectedChanged();
}

void SerialSelect::setTitle(const QString &title) {
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

bool SerialSelect::connected() const {
    return m_store && m_store->hasSelectedPort();
}

QString SerialSelect::heading() const {
    return connected() ? QStringLiteral("Connected to Device") : QStringLiteral("No Port Selected");
}

QString SerialSelect::readyText() const {
    return QStringLiteral("Ready to ") + m_title;
}

// QML calls this once the initial property values are set, so a store given in the declaration is
// already in place.
void SerialSelect::componentComplete() {
    initPorts();
}

void SerialSelect::initPorts() {
    PortSource *source = m_store ? m_store->services().portSource : nullptr;
    if (!source) {
        m_ports->replace({});
        setErrorText({});
        return;
    }

    std::optional<SerialError> firstError;
    const auto report = [&](const SerialError &error) {
        // The store cannot be null here: without one, source is null and the function has
        // returned.
        m_store->printLine(error.displayText());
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
            // One unreadable port does not end the listing. With three ports, the first failing,
            // the second of another vendor and the third matching, only the third is kept and the
            // first's error is shown.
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
    // With no failure the text is empty, which clears an error left by an earlier enumeration.
    setErrorText(firstError ? firstError->displayText() : QString());
}

void SerialSelect::select(const QString &portName) {
    // An empty name is ignored here; the selection is cleared through disconnectPort().
    if (m_store && !portName.isEmpty())
        m_store->setSerialProvider(portName);
}

void SerialSelect::disconnectPort() {
    initPorts();
    if (m_store)
        m_store->setSerialProvider(QString());
}

void SerialSelect::setErrorText(const QString &text) {
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}
