import QtQuick
import QtQuick.Controls.Material

// The reference for the cost of a run that waits: the minimal window plus the one
// thing that must move while a run waits, a Material busy indicator.
Window {
    width: 970
    height: 600
    visible: true
    title: "Minimal, busy"

    Text {
        anchors.centerIn: parent
        text: "Hello"
    }
    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 40
        running: true
    }
}
