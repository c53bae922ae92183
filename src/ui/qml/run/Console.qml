pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaro
import Tessaro.Atoms

// The page's command log on a dark panel. It follows the newest line, lets each line
// be selected and copied on its own, and offers Clear while there is something to clear.
Item {
    id: consoleView

    required property CommandLog commandProvider
    // Rounds the panel's right-hand corners, where it meets the edge of its card.
    property real cornerRadius: 0

    readonly property bool empty: !commandProvider || commandProvider.count === 0

    // Back to the newest line after a change of layout (the menu toggled, the window
    // resized re-wraps the lines), if that is where the view was.
    function holdEnd() {
        if (!empty && lines.pinned && !lines.atYEnd && !lines.moving && !follow.running && !scrollBar.pressed)
            lines.positionViewAtEnd();
    }

    // A view scrolled up keeps the line at its top while the lines re-wrap or the view
    // changes height.
    function keepPlace() {
        if (empty || lines.pinned || lines.moving || lines.topLine < 0)
            return;
        // The re-wrapped lines are laid out with the next frame; lay them out now.
        lines.forceLayout();
        lines.positionViewAtIndex(lines.topLine, ListView.Beginning);
    }

    // Scrolls to the end once the new rows are laid out, from wherever the user left it.
    function followEnd() {
        if (empty)
            return;
        follow.stop();
        follow.from = lines.contentY;
        follow.to = Math.max(lines.originY, lines.originY + lines.contentHeight - lines.height);
        follow.start();
    }

    // The calls that wait for the next turn of the event loop (new rows and a new
    // width are laid out by then). Timers, not Qt.callLater: they go with the console,
    // while a queued call can still run after a page switch has destroyed it.
    Timer { id: followEndSoon; interval: 0; onTriggered: consoleView.followEnd() }
    Timer { id: keepPlaceSoon; interval: 0; onTriggered: consoleView.keepPlace() }
    Timer { id: holdEndSoon; interval: 0; onTriggered: consoleView.holdEnd() }
    Timer { id: userMovedSoon; interval: 0; onTriggered: lines.userMoved() }

    clip: cornerRadius > 0
    // A console built over an existing log opens at its newest line, and so does one
    // handed another page's log.
    Component.onCompleted: followEndSoon.restart()
    onCommandProviderChanged: {
        lines.pinned = true;
        lines.topLine = -1;
        followEndSoon.restart();
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: -consoleView.cornerRadius
        radius: consoleView.cornerRadius
        color: Theme.consoleColor
    }

    Connections {
        target: consoleView.commandProvider
        function onRowsInserted() { followEndSoon.restart(); }
        function onModelReset() { followEndSoon.restart(); }
    }

    ListView {
        id: lines
        objectName: "lines"
        anchors.fill: parent
        anchors.margins: 20
        // The lines end above Clear, which floats in the panel's corner.
        anchors.bottomMargin: clearButton.anchors.bottomMargin + clearButton.height + 4
        // Stays in place while empty (it draws nothing then), so a screen reader still
        // finds the console and hears that it is empty.
        clip: true
        model: consoleView.commandProvider
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: !consoleView.empty
        keyNavigationEnabled: true
        Accessible.name: "Console"
        Accessible.role: Accessible.List
        Accessible.description: consoleView.empty ? emptyText.text : ""

        // Whether the view stays on the newest line, and otherwise the line at its
        // top. Only the user's own scrolling sets them, so that they outlast a change
        // of layout which moves the lines under the view.
        property bool pinned: true
        property int topLine: -1
        function userMoved() {
            pinned = atYEnd;
            topLine = indexAt(0, contentY + 1);
        }
        onMovementStarted: pinned = false
        onMovementEnded: userMoved()
        // Up and Down move through the lines; the view follows the current line.
        onCurrentIndexChanged: if (activeFocus) userMovedSoon.restart()
        onWidthChanged: {
            keepPlaceSoon.restart();
            holdEndSoon.restart();
        }
        // Lower or higher, the view is laid out anew, and the list's estimate of the
        // rows above it can move the lines under it.
        onHeightChanged: {
            keepPlaceSoon.restart();
            holdEndSoon.restart();
        }
        onContentHeightChanged: holdEndSoon.restart()

        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            Accessible.name: "Console"
            // Tab never stops on it; the mouse and the list's own keys scroll.
            Accessible.focusable: false
            onPressedChanged: {
                if (pressed)
                    lines.pinned = false;
                else
                    lines.userMoved();
            }
        }

        NumberAnimation {
            id: follow
            objectName: "follow"
            target: lines
            property: "contentY"
            duration: 200
            easing.type: Easing.InOutCubic
            // Row heights are estimated until built; land exactly on the last line.
            onFinished: {
                lines.positionViewAtEnd();
                lines.pinned = true;
            }
        }

        delegate: TextEdit {
            id: lineText
            // At most the log's limit of a line, so that no line's layout can hold up
            // the window; a cut line says so at its end.
            required property string shownLine
            required property int index
            readonly property bool cut: shownLine.length > consoleView.commandProvider.shownLineLimit

            width: ListView.view.width
            text: shownLine
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            focus: ListView.isCurrentItem
            // At spaces, or after a slash or a hyphen; only a run longer than the line
            // (a long path) is broken where it must be.
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            topPadding: 5
            bottomPadding: 5
            color: Theme.consoleTextColor
            selectionColor: Theme.primary
            font.family: Theme.monoFamily
            font.pixelSize: 14
            Accessible.role: Accessible.ListItem
            Accessible.name: shownLine
            // Heard while any of it is on screen, and while it is the current line (Up
            // and Down move to a line before the view follows it). Qt 6.8's list takes a
            // row out of the accessibility tree when it lays the row out off screen, and
            // scrolling the row into view does not bring it back: the lines that arrive
            // below the view and are then followed would never be heard. Bound to the
            // view's position, this puts each row back as it comes into view.
            readonly property bool onScreen: y + height > ListView.view.contentY
                                             && y < ListView.view.contentY + ListView.view.height
            Accessible.ignored: !onScreen && !ListView.isCurrentItem

            // Screen readers take the rows in the order of the list's children.
            Component.onCompleted: ReadingOrder.place(lineText)
            ListView.onReused: ReadingOrder.place(lineText)
            ListView.onPooled: deselect()
            Keys.onMenuPressed: consoleView.openLineMenu(lineText, lineText.index, lineText.cut)

            // Only the right button: left presses go on to the text for selecting.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                cursorShape: Qt.IBeamCursor
                onClicked: consoleView.openLineMenu(lineText, lineText.index, lineText.cut)
            }
        }
    }

    // The list's focus: Tab stops on it, and Up and Down then move through the lines.
    FocusRing {
        anchors.margins: 6
        radius: 8
        visible: lines.activeFocus
    }

    // One menu for all lines, acting on the line it was opened for. It is made the
    // first time it is asked for: the first frame never shows it.
    component LineMenu: Menu {
        id: menu
        objectName: "lineMenu"
        property TextEdit target: null
        // The target's line in the log, and whether the target shows only its beginning.
        property int row: -1
        property bool cut: false

        MenuItem {
            text: "Copy"
            enabled: menu.target !== null && menu.target.selectedText.length > 0
            // All of a cut line selected: the whole line, as the log holds it.
            onTriggered: {
                if (menu.cut && menu.target.selectedText.length === menu.target.length)
                    Clipboard.copyText(consoleView.commandProvider.lineAt(menu.row));
                else
                    menu.target.copy();
            }
        }
        MenuItem {
            text: "Select All"
            onTriggered: menu.target.selectAll()
        }
    }

    property LineMenu lineMenu: null

    function openLineMenu(edit: TextEdit, row: int, cut: bool) {
        if (!lineMenu)
            lineMenu = lineMenuComponent.createObject(consoleView);
        lineMenu.target = edit;
        lineMenu.row = row;
        lineMenu.cut = cut;
        lineMenu.popup();
    }

    Component {
        id: lineMenuComponent
        LineMenu {}
    }

    ColumnLayout {
        objectName: "placeholder"
        anchors.centerIn: parent
        width: parent.width - 40
        visible: consoleView.empty
        spacing: 40

        GlyphText {
            Layout.alignment: Qt.AlignHCenter
            text: Glyphs.console
            font.pixelSize: 100
            color: Theme.consolePlaceholderColor
        }
        Text {
            id: emptyText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            // One line: a narrow console (the menu expanded in a small window) or a wide
            // face (the dark theme's) sets it smaller rather than break it.
            wrapMode: Text.NoWrap
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 20
            elide: Text.ElideRight
            text: "Nothing to see here ..."
            font.family: Theme.textFamily
            font.pixelSize: 34
            color: Theme.consolePlaceholderColor
        }
    }

    GlyphButton {
        id: clearButton
        objectName: "clearButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 1
        anchors.bottomMargin: 1
        width: 40
        height: 40
        padding: 0
        visible: !consoleView.empty
        glyph: Glyphs.erase
        glyphSize: 24
        glyphColor: Theme.onFillColor
        Accessible.name: "Clear"
        ToolTip.text: "Clear"
        ToolTip.visible: toolTipShown
        onClicked: consoleView.commandProvider.clear()

        background: Rectangle {
            radius: 20
            color: Theme.primary
            border.width: clearButton.visualFocus ? 2 : 0
            border.color: Theme.consoleTextColor
        }
    }
}
