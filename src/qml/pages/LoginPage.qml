import QtQuick
import QtQuick.Controls

// Placeholder until the login form lands.
Pane {
    Label { anchors.centerIn: parent; text: "Login" }
}
