pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaro

// The selected port's USB vendor id and name, read again on every change of selection.
ColumnLayout {
    id: panel
    spacing: 6

    SerialDeviceInfo {
        id: info
        serialProvider: Store.serialProvider
        portSource: Store.portSource
        standardOutput: Store.standardOutput
    }
    // Reads the selected port again; a change of selection does so by itself.
    function read() {
        info.read();
    }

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

        Text {
            text: line.glyph
            font.family: Theme.iconFamily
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
        value: info.vendorIdText
    }
    InfoLine {
        objectName: "portNameLine"
        glyph: Glyphs.port
        label: "Port"
        value: info.portNameText
    }
    Label {
        objectName: "infoError"
        Layout.maximumWidth: 240
        visible: info.errorText !== ""
        text: info.errorText
        color: Theme.errorColor
        font.pixelSize: 12
        wrapMode: Text.Wrap
        Accessible.ignored: true
        SpokenText {
            role: Accessible.AlertMessage
            text: info.errorText
        }
    }
}
