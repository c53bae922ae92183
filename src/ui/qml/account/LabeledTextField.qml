import QtQuick
import QtQuick.Controls
import Tessaro
import Tessaro.Atoms

// A labelled one-line field in a rounded box: an icon at the left, the text to its
// right. Icon and border take the primary colour while the field has the keyboard
// focus. `text` is the field's text model; give it the focus with forceActiveFocus().
FocusScope {
    id: root

    property string icon
    property string label
    // Hides every character as "•" and offers no copying or cutting.
    property bool obscure: false
    property alias text: field.text
    // The colours until the focus first changes, whatever the theme.
    property color iconColor: Theme.fieldIdleIconColor
    property color borderColor: Theme.fieldBorderColor

    // Enter pressed in the field.
    signal submitted()
    // The user changed the text.
    signal edited(string text)

    // Hands the keyboard focus on from the field, as Tab would.
    function focusNext() {
        const next = field.nextItemInFocusChain(true);
        if (next && next !== field)
            next.forceActiveFocus(Qt.TabFocusReason);
    }

    implicitWidth: 300 + 2 * box.anchors.margins
    implicitHeight: 50 + 2 * box.anchors.margins
    activeFocusOnTab: false

    Connections {
        target: field
        function onActiveFocusChanged() {
            if (field.activeFocus) {
                root.iconColor = Theme.primary;
                root.borderColor = Theme.primary;
            } else {
                root.iconColor = Theme.fieldIconColor;
                root.borderColor = Theme.fieldBorderColor;
            }
        }
    }

    Rectangle {
        id: box
        objectName: "box"
        anchors.fill: parent
        anchors.margins: 8
        radius: 10
        border.width: 2
        border.color: root.borderColor
        color: Theme.fieldColor

        GlyphText {
            id: glyph
            objectName: "icon"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: root.icon
            font.pixelSize: 25
            color: root.iconColor
            Accessible.ignored: true
        }

        TextField {
            id: field
            objectName: "field"
            anchors.left: glyph.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: box.border.width
            focus: true
            clip: true
            leftPadding: 10
            rightPadding: 12
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            font.family: Theme.textFamily
            font.pixelSize: 16
            color: Theme.bodyTextColor
            selectByMouse: true
            echoMode: root.obscure ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            inputMethodHints: root.obscure ? (Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText)
                                           : Qt.ImhNone
            // The box is the field's look: no underline, no fill change on hover or focus.
            background: null
            // The placeholder below is drawn by hand (its own weight). Qt 6.4 gives a
            // password field no accessible name, only the placeholder as its description:
            // there the field's own placeholder carries the label, drawn in no colour.
            placeholderText: root.obscure ? root.label : ""
            placeholderTextColor: "transparent"
            // A screen reader gets a field's role and name, and its text from the field's
            // `text`, even in password echo mode (Qt 6.4), unless the field has a
            // `textDocument`: then from that. So it is handed a document holding what
            // the field shows: for a password the bullets, never the password. Qt reads
            // the document once, when it first describes the field; the name is given
            // once the field is complete, so that no description is made before the
            // document is there ("var": empty until then, where an object would be null).
            property var textDocument: readerText.textDocument
            Component.onCompleted: Accessible.name = root.label

            TextEdit {
                id: readerText
                visible: false
                enabled: false
                textFormat: TextEdit.PlainText
                text: field.displayText
                Accessible.ignored: true
            }

            onTextEdited: root.edited(text)
            onAccepted: root.submitted()
            // Copying is refused by the password echo mode itself; these keep the shortcuts
            // from reaching anything else either.
            Keys.onPressed: event => {
                if (root.obscure && (event.matches(StandardKey.Copy) || event.matches(StandardKey.Cut)))
                    event.accepted = true;
            }

            Text {
                objectName: "placeholder"
                anchors.fill: parent
                leftPadding: field.leftPadding
                rightPadding: field.rightPadding
                verticalAlignment: Text.AlignVCenter
                visible: field.length === 0 && field.preeditText === ""
                text: root.label
                elide: Text.ElideRight
                font.family: Theme.textFamily
                font.pixelSize: field.font.pixelSize
                font.weight: Font.Light
                color: Theme.bodyTextColor
                Accessible.ignored: true
            }
        }
    }
}
