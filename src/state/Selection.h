#pragma once

#include <QObject>
#include <QString>

/// The port chosen on the serial card, one for the whole program; empty means none.
/// The serial card writes it; the action cards, the device panel and the steps that
/// flash read it. A cell: `portNameChanged` fires only when it gets a new value.
class Selection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString portName READ portName WRITE setPortName NOTIFY portNameChanged FINAL)

public:
    using QObject::QObject;

    QString portName() const { return m_portName; }
    bool hasPort() const { return !m_portName.isEmpty(); }
    void setPortName(const QString &portName);

signals:
    void portNameChanged();

private:
    QString m_portName;
};
