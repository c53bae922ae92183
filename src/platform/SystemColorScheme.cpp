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
#include <QSettings>

// Qt before 6.5 does not tell: the user's choice for apps is read once, at the start.
// (Windows builds need 6.8, see the top CMakeLists.txt; this form is kept for the syntax
// pass of scripts/check-windows-code.sh, which reads Debian 12's Qt 6.4 headers.)
SystemColorScheme::SystemColorScheme(QObject *parent)
    : QObject(parent) {
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    setDark(personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0);
}
#endif

SystemColorScheme::~SystemColorScheme() = default;

#endif
