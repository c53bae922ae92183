import QtQuick
import QtQuick.Layouts
import Tessaro

// An operation page: the serial card above the action card.
Item {
    id: page
    required property string title
    required property string verb
    required property CommandLog commandProvider
    property StepList actions: null

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 25
        spacing: 30

        SerialCard {
            Layout.fillWidth: true
            title: page.title
        }
        ActionCard {
            Layout.fillWidth: true
            Layout.fillHeight: true
            label: "Start " + page.verb
            actions: page.actions
            commandProvider: page.commandProvider
        }
    }
}
