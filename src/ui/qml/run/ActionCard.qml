pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaro
import Tessaro.Atoms

// Runs a page's steps and shows the run: the progress list and the start button on
// the left, the page's console on the right. What runs and what each row shows is
// decided by the page's run (OperationRun).
Rectangle {
    id: card

    required property OperationPage page
    readonly property OperationRun run: page.run
    readonly property string label: "Start " + page.verb

    radius: 10
    clip: true
    color: Theme.cardColor
    border.color: Theme.cardColor

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.preferredWidth: 350
            Layout.maximumWidth: 350
            Layout.fillHeight: true
            spacing: 0

            Flickable {
                id: progressList
                objectName: "progressList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                // Where the heading and the gap below it end, in the list's content.
                readonly property real headingEnd: progressColumn.y + headingGap.y + headingGap.height
                // The rows and the margins around them, nothing more: scrolled to its end
                // the list shows its last row at the bottom, never a blank band below it.
                contentHeight: progressColumn.implicitHeight + 40
                readonly property real maxContentY: Math.max(0, contentHeight - height)
                // A taller window takes back what the end no longer needs (the list
                // keeps to its bounds), so the heading comes back as soon as it fits.
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    Accessible.name: "Progress"
                    // Tab never stops on it; the mouse and the list's own keys scroll.
                    Accessible.focusable: false
                }

                // The list keeps its place under the card's label: a page shown again
                // opens where it was left.
                readonly property string storageKey: card.label + "listView"
                property bool restored: false
                // Another page's rows: its own place is restored once they are laid out,
                // which may have happened before the key changed or may come after.
                onStorageKeyChanged: {
                    restored = false
                    rowsLaidOut = progressColumn.width > 0 && stepRows.count === card.run.steps.length
                    restore()
                }
                // A card that replaces another in place is first laid out without a
                // width, which leaves its rows out of the column: a place restored then
                // would be cut short to the heading.
                property bool rowsLaidOut: false
                // Restored once laid out, saved from then on.
                function restore() {
                    if (restored || height <= 0 || !rowsLaidOut)
                        return
                    // A page without a place of its own opens at its top.
                    const saved = PageStorage.offset(storageKey)
                    contentY = saved === undefined ? 0 : Math.max(0, Math.min(saved, maxContentY))
                    restored = true
                }
                onHeightChanged: restore()
                onContentHeightChanged: restore()
                // A move before the rows are laid out (the list's own reveal, a quick
                // user) is a place of its own, which the stored one must not undo.
                onContentYChanged: {
                    restored = true
                    PageStorage.setOffset(storageKey, contentY)
                }

                // A short window shows only part of the list: keep the row that just
                // changed (the running step, then the outcome) in view, moving no further
                // than that takes, and within the content. The heading is shown whole
                // while the row fits below it, and is otherwise scrolled out as far as
                // the content allows.
                function reveal(item) {
                    const itemTop = item.mapToItem(progressColumn, 0, 0).y + progressColumn.y
                    const itemBottom = itemTop + item.height
                    const top = itemTop - 20
                    const bottom = itemBottom + 20
                    let y = contentY
                    if (top < y)
                        y = top
                    else if (bottom > y + height)
                        y = bottom - height
                    y = Math.max(0, Math.min(y, maxContentY))
                    const headingTop = progressColumn.y + heading.y
                    if (y > headingTop && y < headingEnd)
                        y = itemBottom <= headingTop + height ? headingTop : Math.min(headingEnd, maxContentY)
                    contentY = y
                }

                Column {
                    id: progressColumn
                    x: 20
                    y: 20
                    width: progressList.width - 40
                    Accessible.role: Accessible.List
                    Accessible.name: "Progress"

                    onPositioningComplete: {
                        progressList.rowsLaidOut = width > 0 && stepRows.count === card.run.steps.length
                        progressList.restore()
                    }

                    Text {
                        id: heading
                        objectName: "progressHeading"
                        text: "Progress"
                        font.family: Theme.textFamily
                        font.pixelSize: 30
                        font.weight: Theme.extraBoldWeight
                        color: Theme.bodyTextColor
                        // One height in both themes, whatever the face (Roboto's line
                        // is the taller): the same state scrolls the same way in either.
                        height: 40
                    }
                    Item {
                        id: headingGap
                        width: 1
                        height: 15
                    }

                    Repeater {
                        id: stepRows
                        model: card.run.steps

                        ProgressCard {
                            id: stepRow
                            required property ActionItem modelData
                            objectName: "stepRow"
                            width: progressColumn.width
                            title: modelData.name
                            stepState: modelData.displayState
                            percent: modelData.progress
                            // The figure a screen reader was last told of; StepWording
                            // decides when it is told anew.
                            property int toldPercent: -1
                            onPercentChanged: toldPercent = StepWording.spokenPercent(toldPercent, percent)
                            Component.onCompleted: toldPercent = StepWording.spokenPercent(-1, percent)
                            spokenName: StepWording.spokenRow(modelData.name, modelData.displayState, toldPercent)
                            isStep: true
                            onStepStateChanged: if (stepState === ProgressCardState.InProgress) progressList.reveal(stepRow)
                            leading: GlyphText {
                                text: Glyphs.step(stepRow.modelData.key)
                                font.pixelSize: 30
                                color: Theme.stepTextColor
                            }
                        }
                    }

                    ProgressCard {
                        id: statusRow
                        objectName: "statusRow"
                        onStepStateChanged: if (stepState === ProgressCardState.InProgress) progressList.reveal(statusRow)
                        width: progressColumn.width
                        title: card.run.statusText
                        stepState: card.run.statusRaised ? ProgressCardState.InProgress : ProgressCardState.Pending
                        isStep: false
                        // Before a run ends the row shows the flat "Complete" of no outcome
                        // yet; a screen reader hears the row only once it tells an outcome.
                        Accessible.ignored: !card.run.statusRaised
                        leading: StatusDisc {
                            // Below the list's end when the window opens: its glow is
                            // built when it is scrolled into view, not for a first frame
                            // that does not show it.
                            glowShown: statusRow.y + statusRow.height > progressList.contentY - progressColumn.y
                                       && statusRow.y < progressList.contentY - progressColumn.y + progressList.height
                            color: card.run.statusFailed ? Theme.errorColor : Theme.green
                            glyph: card.run.statusFailed ? Glyphs.failure : Glyphs.success
                        }
                    }
                }
            }

            AppButton {
                id: startButton
                objectName: "startButton"
                Layout.fillWidth: true
                Layout.margins: 20
                enabled: card.run.startEnabled
                leftPadding: 50
                rightPadding: 50
                topPadding: 20
                bottomPadding: 20
                Accessible.name: card.label
                onClicked: card.run.start()

                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    Text {
                        // As high in both themes, so the list above is too.
                        Layout.preferredHeight: 22
                        verticalAlignment: Text.AlignVCenter
                        text: card.label
                        font.family: Theme.textFamily
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        color: Theme.onFillColor
                    }
                    GlyphText {
                        text: Glyphs.start
                        font.pixelSize: 15
                        color: Theme.onFillColor
                    }
                    Item { Layout.fillWidth: true }
                }
                background: Rectangle {
                    radius: 5
                    color: Theme.primary
                    opacity: startButton.enabled ? 1 : 0.5
                    border.width: startButton.visualFocus ? 2 : 0
                    border.color: Theme.bodyTextColor
                }
            }
        }

        Console {
            objectName: "console"
            Layout.fillWidth: true
            Layout.fillHeight: true
            commandProvider: card.page.commandProvider
            cornerRadius: card.radius
        }
    }
}
