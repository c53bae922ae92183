import QtQuick

// A part of another item, blurred, in a rectangle of this item's size with rounded
// corners: what a translucent panel shows of what lies behind it. A Gaussian blur with
// a deviation of 10 pixels over 41 taps, across into a texture and then down, with
// shaders compiled when the program is built. Where the shaders fail, the part behind
// is shown as it is, unblurred.
Item {
    id: blur

    // The item behind the panel and the part of it that the panel covers.
    property alias sourceItem: behind.sourceItem
    property alias sourceRect: behind.sourceRect
    property real radius: 0
    property url fragmentShader: "qrc:/Tessaro/Effects/shaders/panelblur.frag.qsb"
    readonly property bool failed: across.failed || down.failed

    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        visible: blur.failed
    }

    FailSafeShader {
        id: across
        readonly property Item source: behind
        readonly property vector2d texelStep: Qt.vector2d(1 / width, 0)
        readonly property real deviation: 10
        readonly property real cornerRadius: 0
        readonly property size itemSize: Qt.size(width, height)

        anchors.fill: parent
        visible: false
        layer.enabled: true
        fragmentShader: blur.fragmentShader
    }

    FailSafeShader {
        id: down
        readonly property Item source: across
        readonly property vector2d texelStep: Qt.vector2d(0, 1 / height)
        readonly property real deviation: 10
        readonly property real cornerRadius: blur.radius
        readonly property size itemSize: Qt.size(width, height)

        anchors.fill: parent
        visible: !blur.failed
        fragmentShader: blur.fragmentShader
    }
}
