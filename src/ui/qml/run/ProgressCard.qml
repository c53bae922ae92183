import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessaro
import Tessaro.Effects
import Tessaro.Atoms

// One row of the action card's progress list: a step, or the status row below them.
// The running step (and the status row once a run has ended) is raised; every other
// row lies flat.
Item {
    id: row

    required property string title
    // The step's icon, or the status row's coloured circle; shown centred in the
    // leading box.
    property Item leading
    // A ProgressCardState value.
    property int stepState: ProgressCardState.Pending
    // Step rows carry a badge with their state; the status row has none.
    property bool isStep: true
    // What a screen reader says of the row; a step row adds its state in words.
    property string spokenName: title
    // How far the step is, in whole percent; -1 while it cannot tell. Shown only while
    // the step runs.
    property int percent: -1

    readonly property bool raised: stepState === ProgressCardState.InProgress

    implicitWidth: 300
    implicitHeight: 65 + 2 * 5
    Accessible.role: Accessible.ListItem
    Accessible.name: spokenName

    // The shadow of the raised row's shape, drawn once and kept: the busy indicator
    // turning inside the row never redraws it. Its shader is built the first time the
    // row rises: no row is raised when the window opens.
    Item {
        id: shadow
        objectName: "shadow"
        anchors.fill: box
        // Comes and goes with the background, over the same 200 ms.
        opacity: row.raised ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation {
                duration: 200
                easing.type: Easing.Linear
            }
        }

        Loader {
            id: shape
            anchors.fill: parent
            active: false
            sourceComponent: shadowShape
        }
        // Built the first time it shows, and kept for the next time the row rises.
        Binding {
            target: shape
            property: "active"
            value: true
            when: shadow.visible
            restoreMode: Binding.RestoreNone
        }
        Component {
            id: shadowShape
            RoundedShadow {
                objectName: "shadowShape"
                blurRadius: 10
                color: Qt.rgba(Theme.shadowColor.r, Theme.shadowColor.g, Theme.shadowColor.b, 50 / 255)
            }
        }
        Binding {
            target: shape.item
            property: "radius"
            value: box.radius
            when: shape.item !== null
        }
    }

    Rectangle {
        id: box
        objectName: "box"
        anchors.fill: parent
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        radius: 5
        color: row.raised ? Theme.opaqueCardColor : Theme.flatRowColor

        Behavior on color {
            ColorAnimation {
                duration: 200
                easing.type: Easing.Linear
            }
        }

        RowLayout {
            anchors.fill: parent
            anchors.margins: 15
            spacing: 15

            Item {
                id: leadingBox
                Layout.preferredWidth: 35
                Layout.fillHeight: true

                Binding {
                    target: row.leading
                    property: "parent"
                    value: leadingBox
                }
                Binding {
                    target: row.leading
                    property: "x"
                    value: row.leading ? (leadingBox.width - row.leading.width) / 2 : 0
                }
                Binding {
                    target: row.leading
                    property: "y"
                    value: row.leading ? (leadingBox.height - row.leading.height) / 2 : 0
                }

                // Above the leading item, which comes into the box after it.
                Loader {
                    id: badge
                    objectName: "badge"
                    z: 1
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    active: row.isStep
                    sourceComponent: {
                        switch (row.stepState) {
                        case ProgressCardState.Done:
                            return doneBadge;
                        case ProgressCardState.InProgress:
                            return busyBadge;
                        case ProgressCardState.Pending:
                            return waitingBadge;
                        case ProgressCardState.Fail:
                            return failBadge;
                        }
                        return null;
                    }
                }
                Binding {
                    target: badge.item
                    property: "ground"
                    value: box.color
                    when: badge.item !== null
                }
            }

            Text {
                objectName: "title"
                Layout.fillWidth: true
                text: row.title
                font.pixelSize: 20
                font.family: Theme.textFamily
                color: Theme.stepTextColor
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }

            // At the right end, so that the title keeps its place while it comes and goes.
            Text {
                objectName: "percent"
                visible: row.isStep && row.raised && row.percent >= 0
                text: row.percent + " %"
                font.pixelSize: 15
                font.family: Theme.textFamily
                color: Theme.stepTextColor
                verticalAlignment: Text.AlignVCenter
                // The row's name says it.
                Accessible.ignored: true
            }
        }
    }

    component BadgeDisc: Rectangle {
        id: disc
        // The row's own background. The card colour is translucent: laid over this
        // rather than over the icon, the disc looks the same as beside the icon and
        // hides the icon's strokes beneath it.
        property color ground: "transparent"

        width: 15
        height: 15
        radius: width / 2
        color: Theme.cardColor

        Rectangle {
            z: -1
            anchors.fill: parent
            radius: disc.radius
            color: disc.ground
        }
    }

    component BadgeMark: BadgeDisc {
        property alias glyph: mark.text
        property alias glyphColor: mark.color

        GlyphText {
            id: mark
            anchors.centerIn: parent
            font.pixelSize: 15
        }
    }

    Component {
        id: doneBadge
        BadgeMark {
            objectName: "doneBadge"
            glyph: Glyphs.success
            glyphColor: Theme.standardGreen
        }
    }

    Component {
        id: busyBadge
        BadgeDisc {
            objectName: "busyBadge"
            BusyRing {
                id: ring
                objectName: "busyRing"
                // The row's name already says "in progress".
                Accessible.ignored: true
                anchors.fill: parent
                lineWidth: 3
                color: Material.accentColor
                // Still while the ring steps by itself: a running animation would
                // have the whole window drawn every frame.
                NumberAnimation on elapsed {
                    running: !ring.stepping
                    from: 0
                    to: ring.cycle
                    duration: ring.cycle
                    loops: Animation.Infinite
                }
            }
        }
    }

    Component {
        id: waitingBadge
        BadgeMark {
            objectName: "waitingBadge"
            glyph: Glyphs.waiting
            glyphColor: Theme.stepTextColor
        }
    }

    Component {
        id: failBadge
        BadgeMark {
            objectName: "failBadge"
            glyph: Glyphs.failure
            glyphColor: Theme.errorColor
        }
    }
}
