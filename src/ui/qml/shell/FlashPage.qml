import QtQuick
import QtQuick.Layouts
import Tessaro
import Tessaro.Serial
import Tessaro.Run

// An operation page: the serial card above the action card.
Item {
    id: flashPage
    required property OperationPage page

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 25
        spacing: 30

        // Kept across Flash and Reset; only its title changes.
        SerialCard {
            objectName: "serialCard"
            Layout.fillWidth: true
            title: flashPage.page.title
        }

        // Kept across Flash and Reset too: it shows the page's own run.
        ActionCard {
            objectName: "actionCard"
            Layout.fillWidth: true
            Layout.fillHeight: true
            page: flashPage.page
        }
    }
}
