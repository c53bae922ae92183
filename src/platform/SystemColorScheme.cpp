#include "SystemColorScheme.h"

void SystemColorScheme::setDark(bool dark) {
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkChanged();
}

#ifdef Q_OS_WIN

#include <QGuiApplication>
#include <QStyleHints>

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
// Windows: Qt reads the user's choice for apps and reports its changes.
SystemColorScheme::SystemColorScheme(QObject *parent)
    : QObject(parent) {
    QStyleHints *hints = QGuiApplication::styleHints();
    const auto follow = [this](Qt::ColorScheme scheme) { setDark(scheme == Qt::ColorScheme::Dark); };
    follow(hints->colorScheme());
    connect(hints, &QStyleHints::colorSchemeChanged, this, follow);
}
#else
// Qt before 6.5 does not tell; Windows builds ask for 6.8 (top CMakeLists.txt), so
// this light-only stand-in is only ever compiled by the Linux check of Windows code.
SystemColorScheme::SystemColorScheme(QObject *parent)
    : QObject(parent) {}
#endif

SystemColorScheme::~SystemColorScheme() = default;

#endif
