/*
 * Hands a window to the Mica code where that is available, then emits requested() in every case,
 * even for a null window.
 */
#include "WindowBackdrop.h"

#include <QWindow>

#ifdef Q_OS_WIN
#include "MicaMaterial.h"
#endif

bool WindowBackdrop::isAvailable() {
#ifdef Q_OS_WIN
    return micaBackdropAvailable();
#else
    return false;
#endif
}

void WindowBackdrop::apply(QWindow *window, bool dark) {
#ifdef Q_OS_WIN
    // winId() creates the native window if there is none yet.
    if (window && isAvailable())
        applyMicaBackdrop(reinterpret_cast<void *>(window->winId()), dark);
#endif
    emit requested(window, dark);
}
