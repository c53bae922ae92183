import QtQuick

// Placeholder until the account card lands.
Item {
    property bool expanded
    implicitWidth: 40
    implicitHeight: 52
}
