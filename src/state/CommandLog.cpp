/*
 * Keeps the log's lines together with the number of rows the view knows of. A quiet append raises
 * only the first, and the next publish() or syncView() announces the difference as one insertion.
 * Setting, replacing or clearing resets the whole model.
 */
#include "CommandLog.h"

CommandLog::CommandLog(QObject *parent)
    : QAbstractListModel(parent) {}

void CommandLog::set(const QStringList &lines) {
    // Compares storage, not text: an equal list built separately counts as a new value. Empty
    // lists are exempt, so clearing an empty log still notifies.
    if (lines.isSharedWith(m_lines) && lines.size() == m_lines.size() && !m_lines.isEmpty())
        return;
    beginResetModel();
    m_lines = lines;
    m_shown = int(m_lines.size());
    endResetModel();
    emit countChanged();
    emit changed();
}

void CommandLog::publish(const QString &line) {
    // Implicit sharing gives the copy-on-write of a new value: anyone holding the
    // old list keeps a consistent snapshot.
    m_lines.append(line);
    showPendingRows();
    emit changed();
}

void CommandLog::appendQuiet(const QString &line) {
    m_lines.append(line);
}

void CommandLog::replace(const QString &line) {
    set(QStringList{line});
}

void CommandLog::clear() {
    set(QStringList{});
}

void CommandLog::syncView() {
    showPendingRows();
}

void CommandLog::showPendingRows() {
    const int total = int(m_lines.size());
    if (total == m_shown)
        return;
    // The last row is inclusive: with 3 shown and 5 stored, rows 3 to 4 are inserted. m_shown
    // changes between begin and end because rowCount() returns it.
    beginInsertRows({}, m_shown, total - 1);
    m_shown = total;
    endInsertRows();
    emit countChanged();
}

int CommandLog::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_shown;
}

QVariant CommandLog::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    if (role == LineRole || role == Qt::DisplayRole)
        return m_lines.at(index.row());
    return {};
}

QHash<int, QByteArray> CommandLog::roleNames() const {
    return {{LineRole, "line"}};
}
