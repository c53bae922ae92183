import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A second yardstick for start-up: the least a window with the program's controls
// style shows, to tell the style's own cost from the program's.
ApplicationWindow {
    width: 970
    height: 600
    visible: true
    title: "Minimal controls"
    Material.primary: "#00ADE2"

    Button {
        anchors.centerIn: parent
        text: "Hello"
    }
}
