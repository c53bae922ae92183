import QtQuick

// What a screen reader hears of the text this sits in. Qt 6.4 reports every Label (and
// every item in the static-text role) as focusable, though Tab never stops on one; the
// text hides itself from readers (Accessible.ignored) and this speaks for it under a
// role that claims no focus.
Item {
    property string text
    property int role: Accessible.Paragraph

    objectName: "spoken"
    anchors.fill: parent
    Accessible.role: role
    Accessible.name: text
}
