import QtQuick

// A soft glow around a rounded rectangle the size of this item, in its colour: full
// strength at the rectangle's edge, fading out over glowRadius pixels. One shader pass,
// compiled when the program is built; nothing is drawn off screen.
Item {
    id: glow

    property real glowRadius: 0
    property color color: "white"
    property real cornerRadius: glowRadius

    // Where it fails to build, there is no glow: the owner's shape stands plain.
    property url fragmentShader: "qrc:/Tessaro/Effects/shaders/roundedglow.frag.qsb"
    readonly property bool failed: effect.failed

    FailSafeShader {
        id: effect
        readonly property real clampedCornerRadius: Math.max(0, Math.min(glow.cornerRadius,
                                                                          Math.min(glow.width, glow.height) / 2 + glow.glowRadius))
        readonly property real relativeSizeX: (glow.glowRadius + 2 * clampedCornerRadius) / width
        readonly property real relativeSizeY: relativeSizeX * width / height
        readonly property color color: glow.color

        x: (glow.width - width) / 2
        y: (glow.height - height) / 2
        width: glow.width + 2 * (glow.glowRadius + clampedCornerRadius)
        height: glow.height + 2 * (glow.glowRadius + clampedCornerRadius)
        fragmentShader: glow.fragmentShader
    }
}
