#pragma once

#include <QObject>
#include <QString>

#include <QWindow>

/// The window's backdrop material: Mica on Windows 11, in the variant that matches
/// the theme; nothing elsewhere. QML sees it as the singleton `WindowBackdrop`.
/// Where the material exists but the window cannot be drawn as it needs (the graphics
/// backend cannot build the shaders, an effect failed), the program falls back to the
/// theme's opaque background, for the rest of the run.
class WindowBackdrop : public QObject {
    Q_OBJECT
    /// Whether the material is drawn here; the window is then drawn transparent.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged FINAL)
    /// Why the opaque background is drawn although the system offers the material; ""
    /// while nothing forced it.
    Q_PROPERTY(QString opaqueReason READ opaqueReason NOTIFY availableChanged FINAL)

public:
    explicit WindowBackdrop(QObject *parent = nullptr);

    /// The system offers the material and nothing has forced the opaque background.
    static bool isAvailable();
    bool available() const { return isAvailable(); }
    static QString opaqueReason();

    /// From now on, the window draws the theme's opaque background, for the given
    /// reason (the first one given is kept). Every backdrop object tells its views.
    static void forceOpaque(const QString &reason);
    /// What a view calls when its drawing failed (a shader that did not build): the
    /// material would show through wherever the view should have drawn.
    Q_INVOKABLE void drawingFailed(const QString &reason) { forceOpaque(reason); }

    /// Applies the material to the window, dark or light; does nothing where the
    /// material is not available. Where the system refuses it, the opaque background is
    /// forced (see forceOpaque).
    Q_INVOKABLE void apply(QWindow *window, bool dark);

signals:
    void availableChanged();
    /// Every call of apply(), on every platform, whether or not a material is drawn.
    void requested(QWindow *window, bool dark);
};
