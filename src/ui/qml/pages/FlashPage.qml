import QtQuick
import QtQuick.Layouts
import Tessaro

// An operation page: the serial card above the action card.
Item {
    id: page
    required property string title
    required property string verb
    required property CommandLog commandProvider
    required property StepList actions

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 25
        spacing: 30

        // Kept across Flash and Reset; only its title changes.
        SerialCard {
            objectName: "serialCard"
            Layout.fillWidth: true
            title: page.title
        }

        // The action card is keyed by the page: a new title discards the old card,
        // which sets its steps back to pending, and builds a fresh one. Each card
        // keeps the inputs it was built with, so it resets its own page's steps and
        // never those of the page that replaces it.
        Repeater {
            id: actionCardSlot
            ActionCard {
                required property var modelData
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
            // A page switch changes all inputs; build once they have all changed.
            delayed: true
            value: [
                {
                    "title": page.title,
                    "verb": page.verb,
                    "actions": page.actions,
                    "commandProvider": page.commandProvider
                }
            ]
        }
    }
}
