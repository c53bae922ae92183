#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// Maps locations to the program's pages and keeps the way back. It starts at "/".
class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged FINAL)
    Q_PROPERTY(Page page READ page NOTIFY locationChanged FINAL)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY locationChanged FINAL)

public:
    enum class Page {
        MainFrame, ///< "/": the menu and the selected page
        Login,     ///< "/login": the login form
        NotFound,  ///< anything else: the centred text "Not found"
    };
    Q_ENUM(Page)

    explicit Router(QObject *parent = nullptr);

    /// The route table.
    static Page pageFor(const QString &location);

    QString location() const { return m_history.constLast(); }
    Page page() const { return pageFor(location()); }
    bool canGoBack() const { return m_history.size() > 1; }

    /// Shows the page of `location`, remembering the current one for back().
    Q_INVOKABLE void go(const QString &location);
    /// Returns to the location before the last go(); false (and no change) at the first one.
    Q_INVOKABLE bool back();

signals:
    void locationChanged();

private:
    QStringList m_history;
};
