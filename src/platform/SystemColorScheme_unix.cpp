#include "SystemColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString readOneMethod = QStringLiteral("ReadOne");
const QString readMethod = QStringLiteral("Read");

// Long enough for a portal that is busy starting, short enough not to hold up the
// first frame noticeably when the bus never answers.
constexpr int readTimeoutMs = 1000;

// The portal's values: 0 no preference, 1 prefer dark, 2 prefer light. Only an
// explicit dark preference gives the dark look.
bool prefersDark(QVariant value) {
    // Read (the older method) wraps the value in one more variant than ReadOne.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool isNumber = false;
    const uint scheme = value.toUInt(&isNumber);
    return isNumber && scheme == 1;
}
} // namespace

// Linux: the desktop portal's appearance setting on the session bus. The portal may
// come and go (it is started on demand), so it is read again whenever it appears.
class SystemColorSchemeReader : public QObject {
    Q_OBJECT

public:
    explicit SystemColorSchemeReader(SystemColorScheme *scheme)
        : QObject(scheme)
        , m_scheme(scheme)
        , m_bus(QDBusConnection::sessionBus()) {
        if (!m_bus.isConnected())
            return;
        // No sender filter: with the portal's well-known name, QtDBus resolves its
        // owner in the background and drops announcements that arrive before that.
        // Only the portal speaks this interface on this path.
        m_bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QDBusMessage)));
        auto *portalWatch =
            new QDBusServiceWatcher(portalService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(portalWatch, &QDBusServiceWatcher::serviceRegistered, this,
                [this] { read(readOneMethod, Wait::No); });
        read(readOneMethod, Wait::Yes);
    }

private slots:
    // Takes the whole message: right after the session bus has come up, QtDBus
    // (6.4) at times refuses to hook up a slot with typed arguments such as
    // QDBusVariant, and the announcements would go unheard.
    void onSettingChanged(const QDBusMessage &message) {
        const QVariantList arguments = message.arguments();
        if (arguments.size() == 3 && arguments[0].toString() == appearanceNamespace &&
            arguments[1].toString() == colorSchemeKey)
            m_scheme->setDark(prefersDark(arguments[2]));
    }

private:
    enum class Wait { No, Yes };

    void read(const QString &method, Wait wait) {
        QDBusMessage request =
            QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
        request << appearanceNamespace << colorSchemeKey;
        QDBusPendingCall call = m_bus.asyncCall(request, readTimeoutMs);
        if (wait == Wait::Yes) {
            call.waitForFinished();
            onReply(method, call.reply(), wait);
            return;
        }
        auto *watcher = new QDBusPendingCallWatcher(call, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, method, wait](QDBusPendingCallWatcher *w) {
                    w->deleteLater();
                    onReply(method, w->reply(), wait);
                });
    }

    void onReply(const QString &method, const QDBusMessage &reply, Wait wait) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            m_scheme->setDark(prefersDark(reply.arguments().constFirst()));
            return;
        }
        // Portals before version 2 of the settings interface only have Read.
        if (method == readOneMethod &&
            reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))
            read(readMethod, wait);
        // Any other error (no portal, no such setting): keep the look we have.
    }

    SystemColorScheme *m_scheme;
    QDBusConnection m_bus;
};

SystemColorScheme::SystemColorScheme(QObject *parent)
    : QObject(parent) {
    new SystemColorSchemeReader(this);
}

SystemColorScheme::~SystemColorScheme() = default;

#include "SystemColorScheme_unix.moc"
