import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tessaro

ApplicationWindow {
    id: window
    title: "Quorvel Tessaro+ Tools"
    width: 970
    height: 600
    minimumWidth: 970
    minimumHeight: 600
    visible: true

    FlashPage {
        anchors.fill: parent
        title: "Flash"
        verb: "Flashing"
        commandProvider: Store.commandFlashProvider
    }
}
