#include "SerialPortModel.h"

#include "AdapterProbe.h"
#include "PortDiagnosis.h"
#include "PortSource.h"

int SerialPortModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SerialPortModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SerialPortEntry &entry = m_entries.at(index.row());
    switch (role) {
    case NameRole:
        return entry.name;
    case Qt::DisplayRole:
    case DescriptionRole:
        return entry.description;
    default:
        return {};
    }
}

QHash<int, QByteArray> SerialPortModel::roleNames() const {
    return {{Qt::DisplayRole, "display"}, {NameRole, "name"}, {DescriptionRole, "description"}};
}

void SerialPortModel::replace(const QList<SerialPortEntry> &entries) {
    const bool countChanges = entries.size() != m_entries.size();
    beginResetModel();
    m_entries = entries;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

PortListing SerialPortModel::reload(PortSource &source, AdapterProbe *probe) {
    PortListing result;
    // One listing gives everything the list shows; nothing is looked up by name.
    QList<SerialPortEntry> kept;
    const Result<QList<ListedPort>, SerialError> listing = source.listPorts();
    if (!listing.ok())
        result.errors.append(listing.failure());
    const QList<ListedPort> listed = listing.ok() ? listing.value() : QList<ListedPort>{};
    for (const ListedPort &port : listed) {
        if (!port.vendorId.ok()) {
            result.errors.append(port.vendorId.failure());
            continue;
        }
        if (port.vendorId.value() != boardAdapterVendorId)
            continue;
        kept.append({port.name, port.description.value_or(QStringLiteral("null"))});
    }
    replace(kept);
    if (kept.isEmpty() && probe)
        result.noPortText = PortDiagnosis::whyNoPort(listed, !listing.ok(), probe->strandedAdapters());
    return result;
}
