import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaro
import Tessaro.Serial
import Tessaro.Atoms

// The serial card: offers the adapter's ports, records the chosen one and shows
// whether one is chosen. It stays in place across Flash and Reset; only `title` changes.
Rectangle {
    id: card
    property string title

    // The diagnosis line adds its own height below the content, so that nothing above it moves.
    implicitHeight: content.implicitHeight + 2 * content.anchors.margins
                    + (diagnosis.visible ? diagnosis.implicitHeight + diagnosis.anchors.topMargin : 0)
    radius: 10
    color: Theme.cardColor
    border.color: Theme.cardColor
    border.width: 1

    PortChooser {
        id: serial
        serialProvider: Store.serialProvider
        portSource: Store.portSource
        adapterProbe: Store.adapterProbe
        standardOutput: Store.standardOutput
        title: card.title
    }
    // A new page shows the panel anew: a port unplugged since the last read shows as such.
    onTitleChanged: serial.readDevice()

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 20

        StatusDisc {
            objectName: "statusDisc"
            Layout.preferredWidth: 80
            Layout.preferredHeight: 80
            Layout.alignment: Qt.AlignVCenter
            // The heading beside it says the same.
            Accessible.ignored: true
            lit: serial.connected
            glyph: serial.connected ? Glyphs.success : Glyphs.port
            glyphSize: 60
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
                // Roboto's line is the taller; as high in the other theme's face, the
                // card leaves the action card below it the same height in both.
                Layout.preferredHeight: 47
                verticalAlignment: Text.AlignVCenter
                // A wide face (the dark theme's) in a narrow card: smaller first, cut last.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 26
                elide: Text.ElideRight
                Accessible.ignored: true
                SpokenText {
                    role: Accessible.Heading
                    text: serial.heading
                }
            }

            RowLayout {
                spacing: 10
                Loader {
                    sourceComponent: serial.connected ? readyText : serial.hasPorts ? portCombo : noDevices
                }
                GlyphButton {
                    objectName: "refreshButton"
                    visible: !serial.connected
                    glyph: Glyphs.refresh
                    glyphColor: Theme.primary
                    Accessible.name: "Refresh ports"
                    onClicked: serial.initPorts()
                }
                GlyphButton {
                    objectName: "disconnectButton"
                    visible: serial.connected
                    glyph: Glyphs.disconnectPort
                    Accessible.name: "Disconnect"
                    ToolTip.text: "Disconnect"
                    ToolTip.visible: toolTipShown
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
                Accessible.ignored: true
                SpokenText {
                    role: Accessible.AlertMessage
                    text: serial.errorText
                }
            }
        }

        SerialInfo {
            chooser: serial
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
        }
    }

    // Why no port is offered, or why the chosen one cannot be opened: under the content,
    // across the card, always shown while there is something to say.
    Label {
        id: diagnosis
        objectName: "diagnosis"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: content.bottom
        anchors.leftMargin: content.anchors.margins
        anchors.rightMargin: content.anchors.margins
        anchors.topMargin: 4
        visible: serial.diagnosisText !== ""
        text: serial.diagnosisText
        font.pixelSize: 14
        // As high in both themes, whatever their faces, as the heading above is.
        lineHeightMode: Text.FixedHeight
        lineHeight: 20
        wrapMode: Text.Wrap
        Accessible.ignored: true
        SpokenText {
            text: serial.diagnosisText
        }
    }

    // The components below reach the card's ids: qmllint asks for a bound file
    // (pragma ComponentBehavior: Bound), which Qt 6.4's Loader cannot create.
    Component {
        id: portCombo
        ComboBox {
            id: combo
            objectName: "portCombo"
            width: Math.max(220, implicitWidth)
            model: serial.ports // qmllint disable unqualified
            textRole: "description"
            valueRole: "name"
            implicitContentWidthPolicy: ComboBox.WidestText
            // Nothing is shown as chosen: a choice leaves this look at once.
            currentIndex: -1
            displayText: ""
            Accessible.name: "Serial port"
            // A screen reader's press opens the list, as Space does.
            Accessible.onPressAction: popup.open()
            onActivated: index => serial.select(valueAt(index)) // qmllint disable unqualified
            // Enter opens the list as Space does; once open, the list takes Enter itself.
            Keys.enabled: !popup.visible
            Keys.onReleased: event => {
                event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                if (event.accepted)
                    popup.open()
            }

            // The style's entry, which a screen reader's press also chooses, as a click does.
            delegate: MenuItem {
                id: portEntry
                required property int index
                required property string description
                width: ListView.view ? ListView.view.width : implicitWidth
                text: description
                highlighted: combo.highlightedIndex === index // qmllint disable unqualified
                hoverEnabled: combo.hoverEnabled // qmllint disable unqualified
                Accessible.onPressAction: clicked()
                // Heard while any of it is on screen, and while it is the highlighted
                // entry: a long list scrolls, and Qt 6.8 keeps an entry scrolled into view
                // out of the accessibility tree (see the console's lines).
                readonly property bool onScreen: !ListView.view || (y + height > ListView.view.contentY
                                                                    && y < ListView.view.contentY + ListView.view.height)
                Accessible.ignored: !onScreen && !highlighted
            }
        }
    }

    Component {
        id: noDevices
        Label {
            objectName: "noDevices"
            text: "No Devices Detected"
            font.pixelSize: 20
            Accessible.ignored: true
            SpokenText {
                text: "No Devices Detected"
            }
        }
    }

    Component {
        id: readyText
        Label {
            objectName: "readyText"
            text: serial.readyText // qmllint disable unqualified
            font.pixelSize: 22
            font.weight: Theme.demiBoldWeight
            Accessible.ignored: true
            SpokenText {
                text: serial.readyText // qmllint disable unqualified
            }
        }
    }
}
