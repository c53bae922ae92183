#pragma once

#include "PortSource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One row of the stand-in's port table.
struct FakePort {
    QString name;
    /// No value: the library gives no vendor id (no USB transport, unknown id).
    std::optional<int> vendorId;
    /// No value: the library returns a null description.
    std::optional<QString> description;
    /// Set: the port's vendor id, listed or looked up by name, and a close by its name
    /// raise it.
    std::optional<SerialError> lookupError;

    /// A port of the board's USB serial adapter (vendor 0x1A86).
    static FakePort adapter(const QString &name, const QString &description = QStringLiteral("USB Serial"));
};

/// A table-driven port source for tests: the ports are the table's rows, in order.
/// Names not in the table behave like a failed lookup without a system error code.
/// Every call is logged, so tests can check order and count ("list", "vendorId <name>",
/// "close <name>").
class FakePortSource : public PortSource {
public:
    explicit FakePortSource(QList<FakePort> ports = {});

    void setPorts(QList<FakePort> ports) { m_ports = std::move(ports); }
    const QList<FakePort> &ports() const { return m_ports; }
    /// While set, listing the ports raises this error.
    void setListingError(std::optional<SerialError> error) { m_listingError = std::move(error); }

    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    /// Names given to closePortByName(), in order, including unknown ones.
    QStringList closedPorts() const { return m_closed; }

    Result<QList<ListedPort>, SerialError> listPorts() override;
    Result<std::optional<int>, SerialError> vendorId(const QString &portName) override;
    Result<bool, SerialError> closePortByName(const QString &portName) override;

private:
    const FakePort *find(const QString &portName) const;
    static Result<std::optional<int>, SerialError> vendorIdOf(const FakePort &port);

    QList<FakePort> m_ports;
    std::optional<SerialError> m_listingError;
    QStringList m_calls;
    QStringList m_closed;
};
