pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaro
import Tessaro.Atoms

// The left-hand column of the main frame: one entry per page, the user card and the
// toggle between the expanded look (icons and names) and the collapsed one (icons
// only). It keeps no state: the frame hands it everything and decides what a click
// on an entry does. No background, so that the window backdrop shows through.
Item {
    id: menu

    /// The id of the page shown.
    required property string selectedPage
    /// The entries in order, each {id, name, icon}.
    required property var pageIcons
    required property bool expanded
    /// False while page changes are refused: the entries are then inert, without
    /// feedback or tooltips, and the selection mark stays where it is.
    required property bool selectable
    /// The user card, built by the frame; the menu only gives it its place.
    property Component userCard

    signal pageSelected(string id)
    signal toggleRequested

    readonly property int inset: 5

    implicitWidth: column.implicitWidth + 2 * inset
    implicitHeight: column.implicitHeight

    // Hover and press feedback, drawn inside the rounded box of an entry or the toggle,
    // and the focus ring over it. An inert control gives no feedback (a disabled
    // control still reports hovering).
    component Feedback: Item {
        id: feedback
        required property AppButton button
        anchors.fill: parent

        Rectangle {
            objectName: "feedback"
            anchors.fill: parent
            radius: 10
            color: Theme.iconColor
            opacity: !feedback.button.enabled ? 0 : feedback.button.pressed ? 0.16 : feedback.button.hovered ? 0.08 : 0
        }
        FocusRing {
            visible: feedback.button.visualFocus
            radius: 10
        }
    }

    component MenuText: Text {
        font.family: Theme.textFamily
        font.pixelSize: 15
        color: Theme.iconColor
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
    }

    component Glyph: GlyphText {
        font.pixelSize: 30
        color: Theme.iconColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }

    // The toggle's face, which also gives the toggle its size. Expanded: icon, gap,
    // text, gap, with the free space spread between them; collapsed: the icon alone.
    component ToggleFace: Item {
        id: face
        required property bool expanded
        readonly property real expandedWidth: 30 + 10 + label.implicitWidth + 5

        implicitWidth: expanded ? expandedWidth : 30
        implicitHeight: 30

        Row {
            visible: face.expanded
            anchors.fill: parent
            spacing: Math.max(0, (width - face.expandedWidth) / 3)

            Glyph {
                width: 30
                height: parent.height
                text: Glyphs.minimizeMenu
            }
            Item {
                width: 10
                height: 1
            }
            MenuText {
                id: label
                height: parent.height
                text: "Minimize Menu"
                // Heavier than the entries' 500. No 600 face is bundled (Roboto comes
                // as Medium and Bold) and the dark theme's face has none either; a
                // requested 600 falls to Medium in one theme and to Bold in the other,
                // so Bold it is, in both.
                font.weight: Font.Bold
            }
            Item {
                width: 5
                height: 1
            }
        }
        Glyph {
            visible: !face.expanded
            anchors.centerIn: parent
            text: Glyphs.expandMenu
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: menu.inset
        anchors.rightMargin: menu.inset
        spacing: 0

        Item {
            implicitHeight: 20 + 10
        }

        // The entries take the height the rest leaves; there are few enough not to scroll.
        Column {
            objectName: "menuEntries"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Repeater {
                model: menu.pageIcons

                // One page entry, in either look.
                Item {
                    id: entry
                    required property var modelData
                    readonly property string name: modelData.name
                    readonly property bool selected: modelData.id === menu.selectedPage

                    implicitWidth: menu.expanded ? 200 : 50 + 2 * 11
                    implicitHeight: box.height + 2 * 8
                    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined

                    AppButton {
                        id: box
                        objectName: "menuEntry_" + entry.name
                        anchors.centerIn: parent
                        width: menu.expanded ? 200 : 50
                        height: menu.expanded ? 30 : 50
                        padding: 0
                        enabled: menu.selectable
                        hoverEnabled: true
                        Accessible.name: entry.name
                        Accessible.role: Accessible.PageTab
                        Accessible.selected: entry.selected
                        ToolTip.text: entry.name
                        ToolTip.delay: 500
                        // Created hidden: Qt 6.4 complains about a tool tip shown before its window exists.
                        ToolTip.visible: !menu.expanded && menu.selectable && hovered && !toolTipDismissed
                        onClicked: menu.pageSelected(entry.modelData.id)

                        background: Rectangle {
                            radius: 10
                            color: entry.selected ? Theme.selectionFill : "transparent"

                            Feedback {
                                button: box
                            }
                        }

                        contentItem: Item {
                            // Expanded: bar, icon and name in a row; the bar keeps its room when
                            // unselected so that all entries stay aligned.
                            Row {
                                visible: menu.expanded
                                anchors.fill: parent

                                Item {
                                    width: 5
                                    height: parent.height
                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 5
                                        height: 25
                                        radius: 2.5
                                        color: entry.selected ? Theme.primary : "transparent"
                                    }
                                }
                                Item {
                                    width: 5
                                    height: 1
                                }
                                Glyph {
                                    width: 30
                                    height: parent.height
                                    text: entry.modelData.icon
                                }
                                Item {
                                    width: 15
                                    height: 1
                                }
                                MenuText {
                                    width: parent.width - 5 - 5 - 30 - 15 - 5
                                    height: parent.height
                                    text: entry.name
                                    font.weight: Font.Medium
                                    elide: Text.ElideRight
                                }
                            }

                            // Collapsed: the icon, with the bar over the square's left edge.
                            Glyph {
                                visible: !menu.expanded
                                anchors.centerIn: parent
                                text: entry.modelData.icon
                            }
                            Rectangle {
                                visible: !menu.expanded && entry.selected
                                anchors.verticalCenter: parent.verticalCenter
                                width: 5
                                height: 25
                                radius: 10
                                color: Theme.primary
                            }
                        }
                    }
                }
            }
        }

        Loader {
            objectName: "userCardPlace"
            Layout.fillWidth: true
            sourceComponent: menu.userCard
        }

        Item {
            Layout.fillWidth: true
            implicitWidth: toggle.implicitWidth + 2 * 8
            implicitHeight: toggle.implicitHeight + 2 * 13

            AppButton {
                id: toggle
                objectName: "menuToggle"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                anchors.topMargin: 13
                anchors.bottomMargin: 13
                padding: 0
                hoverEnabled: true
                Accessible.name: menu.expanded ? "Minimize Menu" : "Expand Menu"
                onClicked: menu.toggleRequested()

                background: Rectangle {
                    radius: 10
                    color: "transparent"

                    Feedback {
                        button: toggle
                    }
                }

                contentItem: ToggleFace {
                    expanded: menu.expanded
                }
            }
        }
    }
}
