pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaro
import Tessaro.Serial
import Tessaro.Atoms

// The selected port's USB vendor id and name, as the serial card's controller read
// them last.
ColumnLayout {
    id: panel
    required property PortChooser chooser
    spacing: 6

    component InfoLine: RowLayout {
        id: line
        required property string glyph
        required property string label
        required property string value
        spacing: 8
        // Not the static-text role: Qt 6.4 reports that as focusable, though Tab never
        // stops here.
        Accessible.role: Accessible.Paragraph
        Accessible.name: label + ": " + value

        GlyphText {
            text: line.glyph
            font.pixelSize: 30
            color: Theme.iconColor
        }
        Label {
            text: line.value
            font.pixelSize: 18
            // The line's own name already says it.
            Accessible.ignored: true
        }
    }

    InfoLine {
        objectName: "vendorIdLine"
        glyph: Glyphs.vendorId
        label: "Vendor ID"
        value: panel.chooser.vendorIdText
    }
    InfoLine {
        objectName: "portNameLine"
        glyph: Glyphs.port
        label: "Port"
        value: panel.chooser.portNameText
    }
    Label {
        objectName: "infoError"
        Layout.maximumWidth: 240
        visible: panel.chooser.deviceErrorText !== ""
        text: panel.chooser.deviceErrorText
        color: Theme.errorColor
        font.pixelSize: 12
        wrapMode: Text.Wrap
        Accessible.ignored: true
        SpokenText {
            role: Accessible.AlertMessage
            text: panel.chooser.deviceErrorText
        }
    }
}
