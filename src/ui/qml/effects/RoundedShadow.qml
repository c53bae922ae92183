import QtQuick

// The soft shadow that a rounded rectangle the size of this item casts: its shape
// blurred with a Gaussian of the given deviation, in the given colour, shifted by the
// offsets. Computed in one shader pass, compiled when the program is built, so the
// shadow costs one quad and never re-renders what it belongs to.
Item {
    id: shadow

    property real radius: 0
    property real deviation: 3
    property color color: "black"
    property real horizontalOffset: 0
    property real verticalOffset: 0

    // Where it fails to build, there is no shadow: the owner's shape stands plain.
    property url fragmentShader: "qrc:/Tessaro/Effects/shaders/roundedshadow.frag.qsb"
    readonly property bool failed: effect.failed

    FailSafeShader {
        id: effect
        // Room for the blur to fade out: three deviations on every side.
        readonly property real margin: Math.ceil(3 * shadow.deviation)
        readonly property size boxSize: Qt.size(shadow.width, shadow.height)
        readonly property real deviation: shadow.deviation
        readonly property real cornerRadius: shadow.radius
        readonly property color color: shadow.color

        x: shadow.horizontalOffset - margin
        y: shadow.verticalOffset - margin
        width: shadow.width + 2 * margin
        height: shadow.height + 2 * margin
        fragmentShader: shadow.fragmentShader
        // Drawn into a texture once, and again only when the shape changes.
        layer.enabled: true
    }
}
