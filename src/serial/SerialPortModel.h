#pragma once

#include "SerialError.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

class AdapterProbe;
class PortSource;

/// One port the serial card offers: its name (the value chosen) and its description
/// (the text shown; "null" when the library has none).
struct SerialPortEntry {
    QString name;
    QString description;

    friend bool operator==(const SerialPortEntry &, const SerialPortEntry &) = default;
};

/// What one listing of the ports met: the library errors, in order, and why no port is
/// offered (PortDiagnosis), "" when one is.
struct PortListing {
    QList<SerialError> errors;
    QString noPortText;
};

/// The ports offered in the serial card's drop-down: the board adapter's, in the
/// library's order.
class SerialPortModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    enum Role { NameRole = Qt::UserRole + 1, DescriptionRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<SerialPortEntry> &entries() const { return m_entries; }
    /// Replaces the whole list, as every enumeration does.
    void replace(const QList<SerialPortEntry> &entries);
    /// Lists the source's ports again and keeps those of the board adapter's vendor
    /// (boardAdapterVendorId). A library error drops only the port it concerns. When none
    /// is kept, the probe (if any) is asked why; a list with ports asks nothing more.
    PortListing reload(PortSource &source, AdapterProbe *probe);

signals:
    void countChanged();

private:
    QList<SerialPortEntry> m_entries;
};
