#include "WindowBackdrop.h"

#include <QList>
#include <QPointer>
#include <QWindow>

#ifdef Q_OS_WIN
#include "MicaMaterial.h"
#endif

namespace {
// Program-wide: a graphics failure concerns every window and every engine's singleton.
QString &forcedReason() {
    static QString reason;
    return reason;
}

QList<QPointer<WindowBackdrop>> &backdrops() {
    static QList<QPointer<WindowBackdrop>> list;
    return list;
}

bool systemOffersMaterial() {
#ifdef Q_OS_WIN
    return micaBackdropAvailable();
#else
    return false;
#endif
}
} // namespace

WindowBackdrop::WindowBackdrop(QObject *parent)
    : QObject(parent) {
    backdrops().removeAll(nullptr);
    backdrops().append(this);
}

bool WindowBackdrop::isAvailable() {
    return systemOffersMaterial() && forcedReason().isEmpty();
}

QString WindowBackdrop::opaqueReason() {
    return forcedReason();
}

void WindowBackdrop::forceOpaque(const QString &reason) {
    if (!forcedReason().isEmpty() || reason.isEmpty())
        return;
    forcedReason() = reason;
    for (const QPointer<WindowBackdrop> &backdrop : std::as_const(backdrops())) {
        if (backdrop)
            emit backdrop->availableChanged();
    }
}

void WindowBackdrop::apply(QWindow *window, bool dark) {
#ifdef Q_OS_WIN
    // A window left transparent without the material behind it would show nothing.
    if (window && isAvailable() && !applyMicaBackdrop(reinterpret_cast<void *>(window->winId()), dark))
        forceOpaque(QStringLiteral("the system did not apply the Mica backdrop to the window"));
#endif
    emit requested(window, dark);
}
