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
/// A tool that redraws its lines in place rewrites the log's last lines
/// (rewriteTail()), as a terminal would show them.
/// Appends reach the view as row insertions, so the cost of a line does not grow
/// with the length of the log.
class CommandLog : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    /// For the console: a shown line longer than this is cut (see shownLine()).
    Q_PROPERTY(int shownLineLimit READ shownLineLimitValue CONSTANT FINAL)

public:
    enum Role {
        LineRole = Qt::UserRole + 1,
        /// The line as the console lays it out: at most shownLineLimit characters.
        ShownLineRole,
    };

    /// The most of one line that the console lays out: a line's layout grows with the
    /// square of its length, and a tool can print megabytes without a line break. The
    /// log itself keeps the whole line.
    static constexpr qsizetype shownLineLimit = 4000;
    /// The console's form of a line: the line itself, or its beginning and a note.
    static QString shownLine(const QString &line);
    static int shownLineLimitValue() { return int(shownLineLimit); }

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
    /// A new value whose last `count` lines are `lines` instead; watchers are notified.
    void rewriteTail(int count, const QStringList &lines);
    /// How many times the log got a whole new value (set, replace, Clear): a writer
    /// that rewrites its own last lines checks that they are still there.
    quint64 resets() const { return m_resets; }
    /// The whole line at `row`, for copying a line that the console shows cut.
    Q_INVOKABLE QString lineAt(int row) const;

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
    quint64 m_resets = 0;
};
