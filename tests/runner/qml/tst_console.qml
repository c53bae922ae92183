import QtQuick
import QtTest
import Tessaro

// The console over the page's log: placeholder, lines, following the newest line,
// per-line selection and Clear.
Item {
    id: root
    width: 600
    height: 400

    TestCase {
        id: testCase
        name: "Console"
        when: windowShown
        width: 600
        height: 400

        readonly property CommandLog log: Store.commandFlashProvider

        Component {
            id: consoleComponent
            Console {
                anchors.fill: parent
                commandProvider: Store.commandFlashProvider
            }
        }

        function init() {
            log.clear();
        }

        function makeConsole() {
            return createTemporaryObject(consoleComponent, root);
        }

        function test_placeholderWhileEmpty() {
            const console = makeConsole();
            verify(findChild(console, "placeholder").visible);
            verify(!findChild(console, "clearButton").visible);
            // The list stays for screen readers: empty, and saying so.
            const lines = findChild(console, "lines");
            compare(lines.count, 0);
            compare(lines.Accessible.description, "Nothing to see here ...");
            verify(!lines.activeFocusOnTab);
        }

        function test_firstLineReplacesThePlaceholder() {
            const console = makeConsole();
            helper.publish(log, "> Completed Download Files");
            const lines = findChild(console, "lines");
            verify(lines.visible);
            compare(lines.Accessible.description, "");
            verify(lines.activeFocusOnTab);
            verify(!findChild(console, "placeholder").visible);
            verify(findChild(console, "clearButton").visible);
            compare(lines.count, 1);
            tryVerify(() => lines.itemAtIndex(0) !== null);
            const line = lines.itemAtIndex(0);
            compare(line.text, "> Completed Download Files");
            verify(line.readOnly);
            compare(line.font.family, Theme.monoFamily);
        }

        function test_earlierLinesShowInANewConsole() {
            helper.publishMany(log, 200);
            helper.publish(log, "from an earlier card");
            const console = makeConsole();
            const lines = findChild(console, "lines");
            compare(lines.count, 201);
            verify(findChild(console, "clearButton").visible);
            // It opens at the newest line, not at the first.
            tryVerify(() => newestLineInView(lines), 2000,
                      "a new console over 201 lines does not show the newest line");
            compare(lines.itemAtIndex(200).text, "from an earlier card");
        }

        function test_clearEmptiesTheLog_data() {
            return [{ tag: "mouse", key: 0 }, { tag: "Return", key: Qt.Key_Return },
                    { tag: "Enter", key: Qt.Key_Enter }, { tag: "Space", key: Qt.Key_Space }];
        }

        function test_clearEmptiesTheLog(data) {
            const console = makeConsole();
            helper.publishMany(log, 3);
            const clear = findChild(console, "clearButton");
            compare(clear.Accessible.name, "Clear");
            if (data.key === 0) {
                mouseClick(clear);
            } else {
                clear.forceActiveFocus(Qt.TabFocusReason);
                keyClick(data.key);
            }
            compare(log.count, 0);
            verify(findChild(console, "placeholder").visible);
            verify(!clear.visible);

            helper.publish(log, "next");
            compare(log.count, 1);
        }

        // The newest line is built and lies wholly inside the viewport.
        function newestLineInView(lines) {
            const item = lines.itemAtIndex(lines.count - 1);
            return item !== null && !lines.moving && item.y >= lines.contentY - 1
                && item.y + item.height <= lines.contentY + lines.height + 1;
        }

        function test_followsTheNewestLine() {
            const console = makeConsole();
            const lines = findChild(console, "lines");
            helper.publishMany(log, 200);
            tryVerify(() => newestLineInView(lines), 2000);
            verify(lines.contentHeight > 2 * lines.height);

            // The user scrolls up; the next line brings the view back to the end.
            lines.positionViewAtBeginning();
            verify(!newestLineInView(lines));
            helper.publish(log, "newest");
            tryVerify(() => newestLineInView(lines), 2000);
            compare(lines.itemAtIndex(200).text, "newest");
        }

        function test_contextMenuSelectsOneLine() {
            const console = makeConsole();
            helper.publish(log, "first line");
            helper.publish(log, "second line");
            const lines = findChild(console, "lines");
            tryVerify(() => lines.itemAtIndex(1) !== null);
            const first = lines.itemAtIndex(0);
            const second = lines.itemAtIndex(1);

            mouseClick(second, 5, second.height / 2, Qt.RightButton);
            const menu = findChild(console, "lineMenu");
            tryVerify(() => menu.opened);
            compare(menu.count, 2);
            compare(menu.itemAt(0).text, "Copy");
            verify(!menu.itemAt(0).enabled); // nothing selected yet
            compare(menu.itemAt(1).text, "Select All");
            mouseClick(menu.itemAt(1));
            compare(second.selectedText, "second line");
            compare(first.selectedText, "");
            tryVerify(() => !menu.visible);

            mouseClick(second, 5, second.height / 2, Qt.RightButton);
            tryVerify(() => menu.opened);
            verify(menu.itemAt(0).enabled);
            menu.close();
        }

        function test_linesCannotBeEdited() {
            const console = makeConsole();
            helper.publish(log, "keep me");
            const lines = findChild(console, "lines");
            tryVerify(() => lines.itemAtIndex(0) !== null);
            const line = lines.itemAtIndex(0);
            line.forceActiveFocus();
            keyClick(Qt.Key_X);
            keyClick(Qt.Key_Backspace);
            compare(line.text, "keep me");
            compare(log.count, 1);
        }

        function test_listIsNamedForScreenReaders() {
            const console = makeConsole();
            compare(findChild(console, "lines").Accessible.name, "Console");
        }
    }
}
