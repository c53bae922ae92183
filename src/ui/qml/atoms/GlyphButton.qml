import QtQuick
import Tessaro

// A glyph from the icon font as a flat button.
AppButton {
    id: button
    property string glyph
    property color glyphColor: Theme.iconColor
    property int glyphSize: 28

    contentItem: GlyphText {
        text: button.glyph
        font.pixelSize: button.glyphSize
        color: button.glyphColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
