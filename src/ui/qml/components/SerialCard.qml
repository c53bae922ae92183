import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Tessaro

// The serial card: offers the adapter's ports, records the chosen one and shows
// whether one is chosen. It stays in place across Flash and Reset; only `title` changes.
Rectangle {
    id: card
    property string title

    implicitHeight: content.implicitHeight + 2 * content.anchors.margins
    radius: 10
    color: Theme.cardColor
    border.color: Theme.cardColor
    border.width: 1

    SerialSelect {
        id: serial
        selection: Store.selection
        portSource: Store.portSource
        standardOutput: Store.standardOutput
        title: card.title
    }

    // A glyph from the icon font as a flat button; Enter presses it like Space does.
    component GlyphButton: ToolButton {
        id: button
        property string glyph
        property color glyphColor: Theme.iconColor
        focusPolicy: Qt.StrongFocus
        contentItem: Text {
            text: button.glyph
            font.family: Theme.iconFamily
            font.pixelSize: 28
            color: button.glyphColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 20
        spacing: 20

        Item {
            objectName: "statusDisc"
            Layout.preferredWidth: 80
            Layout.preferredHeight: 80
            Layout.alignment: Qt.AlignVCenter
            Accessible.role: Accessible.Graphic
            Accessible.name: serial.heading

            RectangularGlow {
                objectName: "statusGlow"
                visible: serial.connected
                anchors.fill: disc
                anchors.margins: -1.5
                glowRadius: 10
                color: Theme.green
                cornerRadius: width / 2 + glowRadius
            }
            Rectangle {
                id: disc
                objectName: "statusFill"
                anchors.fill: parent
                radius: width / 2
                color: serial.connected ? Theme.green : "transparent"
            }
            Text {
                objectName: "statusGlyph"
                anchors.centerIn: parent
                font.family: Theme.iconFamily
                font.pixelSize: 60
                text: serial.connected ? "\ue5ca" : "\ue1e0"
                color: serial.connected ? "white" : Theme.iconColor
                opacity: serial.connected ? 1 : 0.5
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 6

            Label {
                objectName: "heading"
                Layout.fillWidth: true
                text: serial.heading
                font.pixelSize: 35
                font.weight: 700
                elide: Text.ElideRight
            }

            RowLayout {
                spacing: 10
                Loader {
                    sourceComponent: serial.connected ? readyText : serial.hasPorts ? portCombo : noDevices
                }
                GlyphButton {
                    objectName: "refreshButton"
                    visible: !serial.connected
                    glyph: "\ue5d5"
                    glyphColor: Theme.primary
                    Accessible.name: "Refresh ports"
                    onClicked: serial.initPorts()
                }
                GlyphButton {
                    objectName: "disconnectButton"
                    visible: serial.connected
                    // The icon font has no USB-off glyph; the struck-out plug says the same.
                    glyph: "\ue646"
                    Accessible.name: "Disconnect"
                    ToolTip.text: "Disconnect"
                    ToolTip.visible: hovered || visualFocus
                    ToolTip.delay: 500
                    onClicked: serial.disconnectPort()
                }
            }

            Label {
                objectName: "serialError"
                Layout.fillWidth: true
                visible: serial.errorText !== ""
                text: serial.errorText
                color: Theme.errorColor
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }

        SerialInfo {
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
        }
    }

    Component {
        id: portCombo
        ComboBox {
            objectName: "portCombo"
            width: Math.max(220, implicitWidth)
            model: serial.ports
            textRole: "description"
            valueRole: "name"
            implicitContentWidthPolicy: ComboBox.WidestText
            // Nothing is shown as chosen: a choice leaves this look at once.
            currentIndex: -1
            displayText: "Select a port"
            Accessible.name: "Serial port"
            onActivated: index => serial.select(valueAt(index))
            // Enter opens the list as Space does; once open, the list takes Enter itself.
            Keys.enabled: !popup.visible
            Keys.onReleased: event => {
                event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                if (event.accepted)
                    popup.open()
            }
        }
    }

    Component {
        id: noDevices
        Label {
            objectName: "noDevices"
            text: "No Devices Detected"
            font.pixelSize: 20
        }
    }

    Component {
        id: readyText
        Label {
            objectName: "readyText"
            text: serial.readyText
            font.pixelSize: 22
            font.weight: 600
        }
    }
}
