import QtQuick
import Tessaro

// The mark of the keyboard focus: a ring in the primary colour over the control's
// rounded box. It stands apart from the hover and press feedback, which is fully
// transparent while the control is left alone, as it is when Tab reaches it.
Rectangle {
    objectName: "focusRing"
    anchors.fill: parent
    color: "transparent"
    border.width: 2
    border.color: Theme.primary
}
