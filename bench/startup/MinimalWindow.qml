import QtQuick

// The reference for start-up figures: the least a Qt Quick program can show.
Window {
    width: 970
    height: 600
    visible: true
    title: "Minimal"

    Text {
        anchors.centerIn: parent
        text: "Hello"
    }
}
