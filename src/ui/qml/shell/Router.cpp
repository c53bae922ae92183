#include "Router.h"

Router::Router(QObject *parent)
    : QObject(parent)
    , m_history{QStringLiteral("/")} {}

Router::Page Router::pageFor(const QString &location) {
    if (location == QStringLiteral("/"))
        return Page::MainFrame;
    if (location == QStringLiteral("/login"))
        return Page::Login;
    return Page::NotFound;
}

void Router::go(const QString &location) {
    m_history.append(location);
    emit locationChanged();
}

bool Router::back() {
    if (!canGoBack())
        return false;
    m_history.removeLast();
    emit locationChanged();
    return true;
}
