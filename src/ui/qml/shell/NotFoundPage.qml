import QtQuick
import Tessaro

// What a location without a page shows.
Item {
    Text {
        objectName: "notFoundText"
        anchors.centerIn: parent
        text: "Not found"
        font.family: Theme.textFamily
        font.pixelSize: 14
        color: Theme.bodyTextColor
    }
}
