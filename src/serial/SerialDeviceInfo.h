#pragma once

#include "state/Store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// What the device info panel shows about the selected port, read again from the
/// library whenever the selection changes and whenever the panel asks.
class SerialDeviceInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store *store READ store WRITE setStore NOTIFY storeChanged FINAL)
    /// Decimal USB vendor id; "None" without a selection, "null" when it cannot be read.
    Q_PROPERTY(QString vendorIdText READ vendorIdText NOTIFY textsChanged FINAL)
    /// The selected port's name, or "None".
    Q_PROPERTY(QString portNameText READ portNameText NOTIFY textsChanged FINAL)
    /// The library error of the last read, "" when it had none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY textsChanged FINAL)

public:
    using QObject::QObject;

    Store *store() const { return m_store; }
    void setStore(Store *store);
    QString vendorIdText() const { return m_vendorIdText; }
    QString portNameText() const { return m_portNameText; }
    QString errorText() const { return m_errorText; }

    /// Reads the selected port again. A change of selection does so by itself; the
    /// panel calls it whenever its card is shown anew, so that a port unplugged since
    /// the last read shows as such.
    Q_INVOKABLE void read();

signals:
    void storeChanged();
    void textsChanged();

private:
    QPointer<Store> m_store;
    QString m_vendorIdText = QStringLiteral("None");
    QString m_portNameText = QStringLiteral("None");
    QString m_errorText;
};
