#pragma once

#include "PortSource.h"
#include "Selection.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// What the device info panel shows about the selected port, read again from the
/// library whenever the selection changes and whenever the panel asks.
class SerialDeviceInfo : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The program's port selection, which the panel follows.
    Q_PROPERTY(Selection *serialProvider READ serialProvider WRITE setSerialProvider NOTIFY inputsChanged REQUIRED FINAL)
    /// Where the vendor id is read.
    Q_PROPERTY(PortSource *portSource READ portSource WRITE setPortSource NOTIFY inputsChanged REQUIRED FINAL)
    /// Where library errors are printed.
    Q_PROPERTY(QIODevice *standardOutput READ standardOutput WRITE setStandardOutput NOTIFY inputsChanged
                   REQUIRED FINAL)
    /// Decimal USB vendor id; "None" without a selection, "null" when it cannot be read.
    Q_PROPERTY(QString vendorIdText READ vendorIdText NOTIFY textsChanged FINAL)
    /// The selected port's name, or "None".
    Q_PROPERTY(QString portNameText READ portNameText NOTIFY textsChanged FINAL)
    /// The library error of the last read, "" when it had none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY textsChanged FINAL)

public:
    using QObject::QObject;

    Selection *serialProvider() const { return m_serialProvider; }
    void setSerialProvider(Selection *serialProvider);
    PortSource *portSource() const { return m_portSource; }
    void setPortSource(PortSource *portSource);
    QIODevice *standardOutput() const { return m_standardOutput; }
    void setStandardOutput(QIODevice *standardOutput);
    QString vendorIdText() const { return m_vendorIdText; }
    QString portNameText() const { return m_portNameText; }
    QString errorText() const { return m_errorText; }

    // Made in QML, the panel reads once, when all of its inputs are set.
    /// Reads the selected port again. A change of selection does so by itself; the
    /// panel calls it whenever its card is shown anew, so that a port unplugged since
    /// the last read shows as such.
    Q_INVOKABLE void read();

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void inputsChanged();
    void textsChanged();

private:
    void readWhenComplete();

    QPointer<Selection> m_serialProvider;
    QPointer<PortSource> m_portSource;
    QPointer<QIODevice> m_standardOutput;
    QString m_vendorIdText = QStringLiteral("None");
    QString m_portNameText = QStringLiteral("None");
    QString m_errorText;
    bool m_complete = true;
};
