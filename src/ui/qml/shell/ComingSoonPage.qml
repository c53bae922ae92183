import QtQuick
import Tessaro
import Tessaro.Atoms

// The placeholder of a page still to come.
Item {
    Item {
        anchors.fill: parent
        anchors.margins: 25

        Column {
            anchors.centerIn: parent
            spacing: 30

            GlyphText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Glyphs.comingSoon
                font.pixelSize: 100
                color: Theme.darkYellow
                Accessible.ignored: true
            }
            Text {
                objectName: "comingSoonText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Coming Soon"
                font.family: Theme.textFamily
                font.pixelSize: Theme.headline3Size
                color: Theme.displayTextColor
                // Heard as well as seen: a screen reader's user learns what the page is.
                SpokenText {
                    text: "Coming Soon"
                }
            }
        }
    }
}
