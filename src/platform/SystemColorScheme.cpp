#include "SystemColorScheme.h"

void SystemColorScheme::setDark(bool dark) {
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkChanged();
}

#ifdef Q_OS_WIN

#include "WindowsThemeSetting.h"

#include <QWinEventNotifier>

#include <memory>

// Windows: the registry value, re-read whenever the key signals a change.
class SystemColorSchemeReader : public QObject {
public:
    explicit SystemColorSchemeReader(SystemColorScheme *scheme)
        : QObject(scheme)
        , m_scheme(scheme) {
        read();
        if (!m_watch.isValid())
            return;
        m_notifier = std::make_unique<QWinEventNotifier>(m_watch.eventHandle());
        connect(m_notifier.get(), &QWinEventNotifier::activated, this, [this] {
            // The registration fires once; renew it before reading, so that a change
            // made in between is not missed.
            m_watch.rearm();
            read();
        });
    }

private:
    void read() { m_scheme->setDark(readAppsUseDarkTheme().value_or(false)); }

    SystemColorScheme *m_scheme;
    PersonalizeKeyWatch m_watch;
    // Declared after the watch: it must stop waiting before the watch closes the event.
    std::unique_ptr<QWinEventNotifier> m_notifier;
};

SystemColorScheme::SystemColorScheme(QObject *parent)
    : QObject(parent) {
    new SystemColorSchemeReader(this);
}

SystemColorScheme::~SystemColorScheme() = default;

#endif
