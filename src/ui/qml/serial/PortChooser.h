#pragma once

#include "AdapterProbe.h"
#include "PortSource.h"
#include "Selection.h"
#include "SerialPortModel.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The serial card's controller: it lists the adapter's ports, records the chosen one
/// in `serialProvider` (only this card writes it), and reads what the card shows of
/// the chosen port. Made inline in the card, it lists the ports once when created. It
/// never opens a port.
class PortChooser : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The program's selected port, which the card writes.
    Q_PROPERTY(Selection *serialProvider READ serialProvider WRITE setSerialProvider NOTIFY inputsChanged
                   REQUIRED FINAL)
    /// Where the ports are listed and the chosen one's vendor id is read.
    Q_PROPERTY(PortSource *portSource READ portSource WRITE setPortSource NOTIFY inputsChanged REQUIRED FINAL)
    /// What the system shows of the adapter when no port is offered or one is chosen.
    Q_PROPERTY(AdapterProbe *adapterProbe READ adapterProbe WRITE setAdapterProbe NOTIFY inputsChanged
                   REQUIRED FINAL)
    /// Where library errors are printed.
    Q_PROPERTY(QIODevice *standardOutput READ standardOutput WRITE setStandardOutput NOTIFY inputsChanged
                   REQUIRED FINAL)
    /// The page's title, shown as "Ready to <title>" while connected.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged FINAL)

    // The port list.
    Q_PROPERTY(SerialPortModel *ports READ ports CONSTANT FINAL)
    Q_PROPERTY(bool hasPorts READ hasPorts NOTIFY hasPortsChanged FINAL)
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged FINAL)
    Q_PROPERTY(QString heading READ heading NOTIFY connectedChanged FINAL)
    Q_PROPERTY(QString readyText READ readyText NOTIFY titleChanged FINAL)
    /// The one line that says why no port is offered (unconnected, empty list), or why
    /// this user may not open the chosen port (connected); "" when there is nothing to say.
    Q_PROPERTY(QString diagnosisText READ diagnosisText NOTIFY diagnosisTextChanged FINAL)
    /// The last listing's first library error, "" when it had none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged FINAL)

    // The chosen port's details.
    /// Decimal USB vendor id; "None" without a selection, "null" when it cannot be read.
    Q_PROPERTY(QString vendorIdText READ vendorIdText NOTIFY deviceTextsChanged FINAL)
    /// The selected port's name, or "None".
    Q_PROPERTY(QString portNameText READ portNameText NOTIFY deviceTextsChanged FINAL)
    /// The library error of the last read of the details, "" when it had none.
    Q_PROPERTY(QString deviceErrorText READ deviceErrorText NOTIFY deviceTextsChanged FINAL)

public:

    explicit PortChooser(QObject *parent = nullptr);

    Selection *serialProvider() const { return m_serialProvider; }
    void setSerialProvider(Selection *serialProvider);
    PortSource *portSource() const { return m_portSource; }
    void setPortSource(PortSource *portSource);
    AdapterProbe *adapterProbe() const { return m_adapterProbe; }
    void setAdapterProbe(AdapterProbe *adapterProbe);
    QIODevice *standardOutput() const { return m_standardOutput; }
    void setStandardOutput(QIODevice *standardOutput);
    QString title() const { return m_title; }
    void setTitle(const QString &title);

    SerialPortModel *ports() const { return m_ports; }
    bool hasPorts() const { return m_ports->rowCount() > 0; }
    bool connected() const;
    QString heading() const;
    QString readyText() const;
    QString errorText() const { return m_errorText; }
    QString diagnosisText() const;

    QString vendorIdText() const { return m_vendorIdText; }
    QString portNameText() const { return m_portNameText; }
    QString deviceErrorText() const { return m_deviceErrorText; }

    /// Lists the ports again (SerialPortModel::reload): the adapter's, in the library's
    /// order. Each library error is printed and the first is shown; when no port is kept,
    /// the line says why.
    Q_INVOKABLE void initPorts();
    /// Records the chosen port as the selection; nothing else happens to the port.
    Q_INVOKABLE void select(const QString &portName);
    /// Lists the ports again, then clears the selection, so the list is fresh when it shows.
    Q_INVOKABLE void disconnectPort();
    /// Reads the chosen port's details again, and whether this user may open it. A
    /// change of selection does so by itself;
    /// the card calls it whenever it is shown for another page, so that a port
    /// unplugged since the last read shows as such.
    Q_INVOKABLE void readDevice();

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void inputsChanged();
    void titleChanged();
    void hasPortsChanged();
    void connectedChanged();
    void errorTextChanged();
    void diagnosisTextChanged();
    void deviceTextsChanged();

private:
    void setErrorText(const QString &text);
    /// Sets one of the texts the diagnosis line shows, telling the views if the line changed.
    void setDiagnosisPart(QString &part, const QString &text);
    void followSelection();
    /// Made in QML, the details are read once, when all of the inputs are set.
    void readDeviceWhenComplete();

    QPointer<Selection> m_serialProvider;
    QPointer<PortSource> m_portSource;
    QPointer<AdapterProbe> m_adapterProbe;
    QPointer<QIODevice> m_standardOutput;
    QString m_title;
    SerialPortModel *m_ports;
    QString m_errorText;
    /// Why the last listing kept no port; "" when it kept one.
    QString m_noPortText;
    /// Why this user may not open the chosen port, as last read; "" when they may.
    QString m_accessText;
    QString m_vendorIdText = QStringLiteral("None");
    QString m_portNameText = QStringLiteral("None");
    QString m_deviceErrorText;
    bool m_complete = true;
};
