#pragma once

#include <QObject>

#include <QWindow>

/// The window's backdrop material: Mica on Windows 11, in the variant that matches
/// the theme; nothing elsewhere. QML sees it as the singleton `WindowBackdrop`.
class WindowBackdrop : public QObject {
    Q_OBJECT
    /// Whether the material exists here; the window is then drawn transparent.
    Q_PROPERTY(bool available READ available CONSTANT FINAL)

public:
    using QObject::QObject;

    static bool isAvailable();
    bool available() const { return isAvailable(); }

    /// Applies the material to the window, dark or light; does nothing where the
    /// material is not available. Failures are not reported: the window keeps its
    /// plain background.
    Q_INVOKABLE void apply(QWindow *window, bool dark);

signals:
    /// Every call of apply(), on every platform, whether or not a material is drawn.
    void requested(QWindow *window, bool dark);
};
