import QtQuick
import Tessaro
import Tessaro.Effects

// A round status mark with a glyph in it. Lit, the disc is filled with its colour and
// glows; unlit, only the faint glyph shows.
Item {
    id: status

    property bool lit: true
    property color color: Theme.green
    property string glyph
    property int glyphSize: 15
    // Whether the glow is drawn while lit. Its shader is built the first time it is
    // drawn, even where a clipping list hides it; a disc scrolled out of sight can
    // leave it off until it comes into view.
    property bool glowShown: true

    implicitWidth: 20
    implicitHeight: 20

    // The glow: the disc's own shadow in its colour, blur radius 10 and spread 1.5
    // whatever the disc's size, drawn by one shader with no pass over the disc's pixels.
    RoundedShadow {
        objectName: "statusGlow"
        visible: status.lit && status.glowShown
        anchors.fill: disc
        radius: width / 2
        blurRadius: 10
        spread: 1.5
        color: status.color
    }
    Rectangle {
        id: disc
        objectName: "statusFill"
        anchors.fill: parent
        radius: width / 2
        color: status.lit ? status.color : "transparent"
    }
    GlyphText {
        objectName: "statusGlyph"
        anchors.centerIn: parent
        text: status.glyph
        font.pixelSize: status.glyphSize
        color: status.lit ? Theme.onFillColor : Theme.iconColor
        opacity: status.lit ? 1 : 0.5
    }
}
