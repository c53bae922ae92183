import QtQuick

// The soft shadow that a rounded rectangle the size of this item casts: its shape,
// grown by `spread` on every side, blurred over `blurRadius` pixels, in the given
// colour, shifted by the offsets. A glow is the same thing in the shape's own colour
// without an offset. The blur radius is how far the blur reaches: a Gaussian whose
// deviation is half of it, so the shadow has faded to 2 % at the blur radius past the
// grown shape's edge. Computed in one shader pass, compiled when the program is built,
// so the shadow costs one quad and never re-renders what it belongs to.
Item {
    id: shadow

    property real radius: 0
    property real blurRadius: 6
    property real spread: 0
    property color color: "black"
    property real horizontalOffset: 0
    property real verticalOffset: 0

    readonly property real deviation: blurRadius / 2

    // Where it fails to build, there is no shadow: the owner's shape stands plain.
    property url fragmentShader: "qrc:/Tessaro/Effects/shaders/roundedshadow.frag.qsb"
    readonly property bool failed: effect.failed

    FailSafeShader {
        id: effect
        // Room for the blur to fade out: three deviations on every side of the grown shape.
        readonly property real margin: Math.ceil(3 * shadow.deviation)
        readonly property size boxSize: Qt.size(shadow.width + 2 * shadow.spread, shadow.height + 2 * shadow.spread)
        readonly property real deviation: shadow.deviation
        readonly property real cornerRadius: shadow.radius > 0 ? shadow.radius + shadow.spread : 0
        readonly property color color: shadow.color

        x: shadow.horizontalOffset - shadow.spread - margin
        y: shadow.verticalOffset - shadow.spread - margin
        width: boxSize.width + 2 * margin
        height: boxSize.height + 2 * margin
        fragmentShader: shadow.fragmentShader
        // Drawn into a texture once, and again only when the shape changes.
        layer.enabled: true
    }
}
