/*
 * Keeps all lines in one list and the number of rows the view knows of in m_shown, which lags
 * behind while quiet lines wait. Writers change the list first, then showPendingRows() announces
 * the difference as one insertion. Whole new values go through set(), which resets the model
 * instead.
 */
#include "CommandLog.h"

#include <algorithm>

CommandLog::CommandLog(QObject *parent)
    : QAbstractListModel(parent) {}

void CommandLog::set(const QStringList &lines) {
    // An empty log is not skipped, so clearing it again still counts as a reset and notifies
    // watchers.
    if (lines.isSharedWith(m_lines) && lines.size() == m_lines.size() && !m_lines.isEmpty())
        return;
    beginResetModel();
    ++m_resets;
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
    // Announces earlier quiet lines together with this one.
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

void CommandLog::rewriteTail(int count, const QStringList &lines) {
    // Quiet lines become rows first, so that the tail is counted from the true end of the log.
    // With 10 lines and a count of 3, two new lines overwrite rows 7 and 8 and remove row 9; five
    // overwrite rows 7 to 9 and append two.
    showPendingRows();
    count = std::clamp(count, 0, m_shown);
    const int start = m_shown - count;
    const int kept = std::min(count, int(lines.size()));
    for (int i = 0; i < kept; ++i)
        m_lines[start + i] = lines[i];
    if (kept > 0)
        emit dataChanged(index(start), index(start + kept - 1));
    if (count > kept) {
        beginRemoveRows({}, start + kept, m_shown - 1);
        m_lines.remove(start + kept, count - kept);
        m_shown = int(m_lines.size());
        endRemoveRows();
        emit countChanged();
    } else if (lines.size() > kept) {
        m_lines.append(lines.mid(kept));
        showPendingRows();
    }
    emit changed();
}

QString CommandLog::lineAt(int row) const {
    // Checked against the whole list, so a quiet line not yet shown can be read too.
    return row >= 0 && row < m_lines.size() ? m_lines.at(row) : QString();
}

QString CommandLog::shownLine(const QString &line) {
    if (line.size() <= shownLineLimit)
        return line;
    return line.left(shownLineLimit) +
           QStringLiteral(" … [line cut here: %L1 characters in all; Copy takes the whole line]").arg(line.size());
}

void CommandLog::syncView() {
    showPendingRows();
}

void CommandLog::showPendingRows() {
    const int total = int(m_lines.size());
    if (total == m_shown)
        return;
    // m_shown may change only between the begin and end calls, since rowCount() reports it to the
    // views.
    beginInsertRows({}, m_shown, total - 1);
    m_shown = total;
    endInsertRows();
    emit countChanged();
}

int CommandLog::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_shown;
}

QVariant CommandLog::data(const QModelIndex &index, int role) const {
    // Rows past m_shown may exist in the list but are not announced yet.
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    if (role == LineRole || role == Qt::DisplayRole)
        return m_lines.at(index.row());
    if (role == ShownLineRole)
        return shownLine(m_lines.at(index.row()));
    return {};
}

QHash<int, QByteArray> CommandLog::roleNames() const {
    return {{LineRole, "line"}, {ShownLineRole, "shownLine"}};
}
