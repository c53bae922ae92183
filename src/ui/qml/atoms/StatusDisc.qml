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

    implicitWidth: 20
    implicitHeight: 20

    // The glow of a plain disc: drawn by one shader, with no pass over the disc's
    // own pixels.
    RoundedGlow {
        objectName: "statusGlow"
        visible: status.lit
        anchors.fill: disc
        anchors.margins: -1.5
        glowRadius: 10
        color: status.color
        cornerRadius: width / 2 + glowRadius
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
