#pragma once

#include <QAbstractListModel>
#include <QStringList>

/// One operation page's command log: an ordered list of text lines that only grows,
/// until it is cleared or replaced.
///
/// It is a cell (watchers hear `changed()` when it gets a new value) and, for the
/// console, a list model. Three kinds of write:
///  - publish(): a new value with the line appended; watchers are notified.
///  - appendQuiet(): the line is appended in place; nobody is notified. It becomes
///    visible at the next notification, or when the owner of the view calls syncView().
///  - replace(): a new one-line value; watchers are notified.
/// Appends reach the view as row insertions, so the cost of a line does not grow
/// with the length of the log.
class CommandLog : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { LineRole = Qt::UserRole + 1 };

    explicit CommandLog(QObject *parent = nullptr);

    /// The cell's current value, quiet lines included.
    QStringList lines() const { return m_lines; }
    /// Lines the view shows (quiet lines not yet announced are not counted).
    int count() const { return m_shown; }

    /// Gives the cell a new value; nobody hears of it if it is the very same list.
    void set(const QStringList &lines);
    void publish(const QString &line);
    void appendQuiet(const QString &line);
    void replace(const QString &line);
    /// The console's Clear: a new, empty value.
    Q_INVOKABLE void clear();

    /// Shows quiet lines written since the last notification without notifying
    /// watchers: what a rebuild of the view that holds the console does.
    void syncView();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    /// The cell got a new value (publish, replace, set, clear).
    void changed();
    void countChanged();

private:
    void showPendingRows();

    QStringList m_lines;
    int m_shown = 0;
};
