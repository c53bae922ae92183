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

        // The action card is keyed by the page: another page discards the old card,
        // which sets its steps back to pending, and builds a fresh one. Each card
        // keeps the page it was built with, so it resets its own page's steps and
        // never those of the page that replaces it.
        Repeater {
            id: actionCardSlot
            ActionCard {
                required property OperationPage modelData
                objectName: "actionCard"
                Layout.fillWidth: true
                Layout.fillHeight: true
                label: "Start " + modelData.verb
                actions: modelData.actions
                commandProvider: modelData.commandProvider
            }
        }
        Binding {
            target: actionCardSlot
            property: "model"
            // The new card is built once the page switch has settled.
            delayed: true
            value: [flashPage.page]
        }
    }
}
