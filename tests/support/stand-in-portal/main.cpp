// A stand-in for the desktop portal's settings service, for tests and screenshots.
//
//   tessaro-stand-in-portal [--color-scheme N] [--without-read-one]
//
// It owns org.freedesktop.portal.Desktop on the session bus and answers Read and
// ReadOne for org.freedesktop.appearance color-scheme (absent without
// --color-scheme: the portal then answers "not found", as for any other key).
// --without-read-one plays a portal older than version 2 of the interface.
// Prints "ready" once the name is owned. Commands on standard input, one a line,
// each answered with "ok" once done (or "unknown command"):
//   set N                  change color-scheme to N and announce it
//   emit NAMESPACE KEY V   announce any setting (V a number or a text) without storing it
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

QVariant settingValue(const QString &text) {
    bool isNumber = false;
    const uint number = text.toUInt(&isNumber);
    return isNumber ? QVariant(number) : QVariant(text);
}
} // namespace

class Settings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::optional<uint> colorScheme;
    bool hasReadOne = true;

    void announce(const QString &settingNamespace, const QString &key, const QVariant &value) {
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << settingNamespace << key << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection::sessionBus().send(signal);
    }

public slots:
    QDBusVariant ReadOne(const QString &settingNamespace, const QString &key) {
        if (!hasReadOne) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method ReadOne"));
            return {};
        }
        return lookUp(settingNamespace, key);
    }

    // The older method wraps the value in a second variant.
    QDBusVariant Read(const QString &settingNamespace, const QString &key) {
        const QDBusVariant value = lookUp(settingNamespace, key);
        return QDBusVariant(QVariant::fromValue(value));
    }

private:
    QDBusVariant lookUp(const QString &settingNamespace, const QString &key) {
        if (settingNamespace == appearance && key == colorSchemeKey && colorScheme)
            return QDBusVariant(*colorScheme);
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("Requested setting not found"));
        return {};
    }
};

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    Settings settings;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--color-scheme") && i + 1 < args.size())
            settings.colorScheme = args[++i].toUInt();
        else if (args[i] == QStringLiteral("--without-read-one"))
            settings.hasReadOne = false;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(portalPath, &settings, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "stand-in portal: cannot register on the session bus: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    QTextStream out(stdout);
    out << "ready" << Qt::endl;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof(buffer) - 1);
        if (size <= 0) {
            input.setEnabled(false); // the end of the input ends the commands, not the service
            return;
        }
        static QString pending;
        pending += QString::fromUtf8(buffer, size);
        qsizetype end;
        while ((end = pending.indexOf(QLatin1Char('\n'))) >= 0) {
            const QStringList words = pending.left(end).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            pending.remove(0, end + 1);
            if (words.size() == 2 && words[0] == QStringLiteral("set")) {
                settings.colorScheme = words[1].toUInt();
                settings.announce(appearance, colorSchemeKey, *settings.colorScheme);
            } else if (words.size() == 4 && words[0] == QStringLiteral("emit")) {
                settings.announce(words[1], words[2], settingValue(words[3]));
            } else {
                out << "unknown command" << Qt::endl;
                continue;
            }
            out << "ok" << Qt::endl;
        }
    });
    return app.exec();
}

#include "main.moc"
