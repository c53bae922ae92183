#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

/// One port the serial card offers: its name (the value chosen) and its description
/// (the text shown; "null" when the library has none).
struct SerialPortEntry {
    QString name;
    QString description;

    friend bool operator==(const SerialPortEntry &, const SerialPortEntry &) = default;
};

/// The ports offered in the serial card's drop-down, in the library's order.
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

signals:
    void countChanged();

private:
    QList<SerialPortEntry> m_entries;
};
