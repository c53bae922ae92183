import QtQuick
import QtQuick.Controls

// Placeholder until the serial card lands.
Pane {
    property string title
    implicitHeight: 120
}
