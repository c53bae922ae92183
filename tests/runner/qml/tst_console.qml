import QtQuick
import QtTest
import Tessaro
import Tessaro.Run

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

        readonly property CommandLog log: Store.operationPages.page("flash").commandProvider

        Component {
            id: consoleComponent
            Console {
                anchors.fill: parent
                commandProvider: Store.operationPages.page("flash").commandProvider
            }
        }

        // A console of a size that the test sets and changes.
        Component {
            id: sizedConsoleComponent
            Console {
                commandProvider: Store.operationPages.page("flash").commandProvider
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

            // The user scrolls up with the mouse wheel; the next line brings the view
            // back to the end.
            const glide = findChild(console, "follow");
            waitUntilAtRest(lines, () => newestLineInView(lines) && !glide.running,
                            "the view rests on the newest line");
            mouseWheel(lines, lines.width / 2, lines.height / 2, 0, 5 * 120);
            tryVerify(() => !newestLineInView(lines), 2000, "the wheel moved the view up");
            waitUntilAtRest(lines, () => true, "the view came to rest");
            verify(!newestLineInView(lines));
            helper.publish(log, "newest");
            tryVerify(() => newestLineInView(lines), 2000);
            compare(lines.itemAtIndex(200).text, "newest");
        }

        // Waits until the view holds still where `condition` says: not moving, and in the
        // same place at two looks in a row (on a slow machine the first may fall between
        // two steps of a move).
        function waitUntilAtRest(lines, condition, message) {
            let lastY = NaN;
            tryVerify(() => {
                const still = !lines.moving && lines.contentY === lastY;
                lastY = lines.contentY;
                return still && condition();
            }, 5000, message); // a busy machine draws the glide's frames late
        }

        // Lines long enough to wrap differently at each width, and of uneven height: the
        // list's estimate of the rows above the view is then off, and a change of layout
        // can move the lines under the view.
        function publishWrappingLines(count) {
            for (let i = 0; i < count; ++i) {
                if (i % 3 === 2)
                    helper.publish(log, ("Writing at 0x" + i + "... (" + i + " %) ").repeat(1 + i % 7));
                else
                    helper.publish(log, "Saved in /tmp/Tessaro Tools-oBaHLo/support/partitions.bin, line " + i);
            }
        }

        // A change of layout re-wraps the lines. A view that showed the newest line goes
        // back to it; a view the user scrolled up stays on the line it showed.
        function test_layoutChangeKeepsTheView_data() {
            return [
                { tag: "at the end, narrower", width: 220, height: 400, scrolledUp: false },
                { tag: "at the end, wider", width: 600, height: 400, scrolledUp: false, from: 350 },
                { tag: "at the end, lower", width: 450, height: 250, scrolledUp: false },
                { tag: "scrolled up, narrower", width: 220, height: 400, scrolledUp: true },
                { tag: "scrolled up, lower", width: 450, height: 250, scrolledUp: true }
            ];
        }

        function test_layoutChangeKeepsTheView(data) {
            const console = createTemporaryObject(sizedConsoleComponent, root, {
                                                  width: data.from ?? 450, height: 400 });
            const lines = findChild(console, "lines");
            const glide = findChild(console, "follow");
            publishWrappingLines(60);
            // At rest on the newest line, and the console's glide to it has ended (a wheel
            // turned during the glide is overtaken by it, which pins the view again). The
            // view can hold still while the glide runs: a machine too busy to draw a frame
            // between two looks does not move it either.
            waitUntilAtRest(lines, () => newestLineInView(lines) && !glide.running,
                            "the view rests on the newest line");
            let shownLine = -1;
            if (data.scrolledUp) {
                // Scrolled up by hand, with the mouse wheel.
                mouseWheel(lines, lines.width / 2, lines.height / 2, 0, 3 * 120);
                // A slow machine may start the move only after the wheel event's return.
                tryVerify(() => !newestLineInView(lines), 2000, "the wheel moved the view up");
                waitUntilAtRest(lines, () => true, "the view came to rest");
                shownLine = lines.indexAt(10, lines.contentY + 1)
            }
            console.width = data.width;
            console.height = data.height;
            if (data.scrolledUp) {
                wait(300); // longer than the follow animation
                compare(lines.indexAt(10, lines.contentY + 1), shownLine);
                verify(!newestLineInView(lines));
            } else {
                tryVerify(() => newestLineInView(lines), 2000);
            }
        }

        // Lines break at spaces; a word wider than the line breaks where it must.
        function test_linesWrapAtSpaces_data() {
            return [
                { tag: "words", line: "A fatal error occurred: the board did not answer, please try again", width: 200 },
                { tag: "a path", line: "Saved in /tmp/Tessaro Tools-oBaHLo/support/partitions.bin", width: 200 },
                { tag: "a path, wide", line: "Saved in /tmp/Tessaro Tools-oBaHLo/support/partitions.bin", width: 360 }
            ];
        }

        function test_linesWrapAtSpaces(data) {
            const console = createTemporaryObject(sizedConsoleComponent, root, {
                                                  width: data.width + 40, height: 400 });
            helper.publish(log, data.line);
            const lines = findChild(console, "lines");
            tryVerify(() => lines.itemAtIndex(0) !== null);
            const edit = lines.itemAtIndex(0);
            verify(edit.lineCount > 1, "the line wraps");
            const charWidth = edit.positionToRectangle(1).x - edit.positionToRectangle(0).x;
            const room = edit.width - edit.leftPadding - edit.rightPadding;
            const rowOf = index => edit.positionToRectangle(index).y;
            // The pieces between places to break: spaces, and after "/" and "-".
            let start = 0;
            for (const piece of data.line.match(/[^ /-]*[/-]?/g).filter(piece => piece.length > 0)) {
                const first = rowOf(start);
                const last = rowOf(start + piece.length - 1);
                if (piece.length * charWidth <= room)
                    compare(last, first, "\"" + piece + "\" stays whole");
                start += piece.length;
                while (data.line[start] === " ")
                    ++start;
            }
        }

        // The list ends above Clear: the button never lies over a line.
        function test_clearLeavesTheLinesRoom() {
            const console = makeConsole();
            publishWrappingLines(60);
            const lines = findChild(console, "lines");
            tryVerify(() => newestLineInView(lines), 2000);
            const clear = findChild(console, "clearButton");
            const listBottom = lines.mapToItem(console, 0, lines.height).y;
            verify(listBottom <= clear.mapToItem(console, 0, 0).y,
                   "the list ends at " + listBottom + ", Clear starts at " + clear.y);
            verify(lines.clip);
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

        // A tool redraws the last line in place and it grows: the view stays on it.
        function test_aGrowingRedrawKeepsTheNewestLineInView() {
            const console = makeConsole();
            const lines = findChild(console, "lines");
            const glide = findChild(console, "follow");
            helper.publishMany(log, 60);
            waitUntilAtRest(lines, () => newestLineInView(lines) && !glide.running,
                            "the view rests on the newest line");
            const before = lines.contentHeight;
            helper.redrawLast(log, "Writing at 0x00010000 [=====>    ] 50.0% ".repeat(12));
            tryVerify(() => lines.contentHeight > before + 40, 2000, "the redrawn line is higher");
            tryVerify(() => newestLineInView(lines), 2000, "the grown newest line is in view");
            compare(lines.count, 60);
        }

        // A line of megabytes would take minutes to lay out: the console shows its
        // beginning and says that it is cut; Copy of the whole shown line takes all of it.
        function test_aVeryLongLineIsShownCut() {
            const console = makeConsole();
            const length = 100000;
            helper.publishLongLine(log, length);
            const lines = findChild(console, "lines");
            tryVerify(() => lines.itemAtIndex(0) !== null);
            const line = lines.itemAtIndex(0);
            verify(line.length < 4200, "the console lays out " + line.length + " characters");
            verify(line.text.indexOf("line cut here: 100,000 characters in all") > 0, line.text.slice(-120));
            verify(line.Accessible.name.length < 4200);

            // The line is higher than the view: click where it shows, once the view is still.
            const glide = findChild(console, "follow");
            waitUntilAtRest(lines, () => !glide.running, "the view came to rest");
            const shown = () => lines.mapToItem(line, lines.width / 2, lines.height / 2);
            mouseClick(line, shown().x, shown().y, Qt.RightButton);
            const menu = findChild(console, "lineMenu");
            tryVerify(() => menu.opened);
            mouseClick(menu.itemAt(1)); // Select All
            tryVerify(() => !menu.visible);
            mouseClick(line, shown().x, shown().y, Qt.RightButton);
            tryVerify(() => menu.opened);
            mouseClick(menu.itemAt(0)); // Copy
            compare(helper.clipboardText().length, length);
            verify(helper.clipboardText().endsWith("<end>"));
        }

        // The rows a screen reader reads, in the order it reads them: the list's
        // children that are shown (a row waiting in the pool for reuse is hidden).
        function rowsInReadingOrder(lines) {
            const order = [];
            const children = lines.contentItem.children;
            for (let i = 0; i < children.length; ++i) {
                const row = children[i];
                if (row.shownLine !== undefined && row.visible)
                    order.push(row.index);
            }
            return order;
        }

        function verifyScreenOrder(lines) {
            const order = rowsInReadingOrder(lines);
            verify(order.length > 3, "rows are shown: " + order);
            const sorted = order.slice().sort((a, b) => a - b).filter((index, i, all) => i === 0 || all[i - 1] !== index);
            compare(order.join(","), sorted.join(","), "each shown line once, in the lines' order");
        }

        // A screen reader takes the rows in the order of the list's children: after
        // scrolling down and back up, with rows reused, and after rows are made above
        // the others, that is still the lines' order.
        function test_rowsReachScreenReadersInScreenOrder_data() {
            return [{ tag: "scrolled back up, rows reused" }, { tag: "higher at the end, rows made above" }];
        }

        function test_rowsReachScreenReadersInScreenOrder(data) {
            const console = createTemporaryObject(sizedConsoleComponent, root, { width: 450, height: 150 });
            const lines = findChild(console, "lines");
            helper.publishMany(log, 300);
            tryVerify(() => newestLineInView(lines), 3000);
            if (data.tag.startsWith("scrolled")) {
                console.height = 400;
                for (let index = 290; index >= 0; index -= 7) {
                    lines.positionViewAtIndex(index, ListView.Beginning);
                    wait(0);
                }
                lines.positionViewAtIndex(20, ListView.Beginning);
                wait(0);
                console.height = 200; // rows go to the pool, holding their old lines
            } else {
                const glide = findChild(console, "follow");
                waitUntilAtRest(lines, () => !glide.running, "the view came to rest");
                console.height = 400;
                tryVerify(() => newestLineInView(lines), 3000);
            }
            wait(0);
            verifyScreenOrder(lines);
        }

        // The rows that show any part of their lines, by their places in the view.
        function linesOnScreen(lines) {
            const shown = [];
            const children = lines.contentItem.children;
            for (let i = 0; i < children.length; ++i) {
                const row = children[i];
                if (row.shownLine !== undefined && row.visible && row.y + row.height > lines.contentY
                        && row.y < lines.contentY + lines.height)
                    shown.push(row);
            }
            return shown.sort((a, b) => a.index - b.index);
        }

        // Every line on screen reaches a screen reader, however it came into view: by
        // following the newest line, scrolled to by the user, or on a reused row.
        function test_everyLineOnScreenIsHeard_data() {
            return [{ tag: "followed to the newest line" }, { tag: "scrolled up by the wheel" },
                    { tag: "scrolled up slowly, line by line" }, { tag: "jumped back, rows reused" }];
        }

        function test_everyLineOnScreenIsHeard(data) {
            const console = createTemporaryObject(sizedConsoleComponent, root, { width: 450, height: 200 });
            const lines = findChild(console, "lines");
            const glide = findChild(console, "follow");
            // A first screenful, then lines that arrive below the view and are followed.
            helper.publishMany(log, 5);
            tryVerify(() => newestLineInView(lines), 3000);
            for (let i = 0; i < 40; ++i) {
                helper.publish(log, "arrived " + i);
                if (i % 4 === 3)
                    wait(30);
            }
            waitUntilAtRest(lines, () => newestLineInView(lines) && !glide.running, "the view rests on the newest line");
            if (data.tag === "scrolled up by the wheel") {
                mouseWheel(lines, lines.width / 2, lines.height / 2, 0, 3 * 120);
                waitUntilAtRest(lines, () => !lines.moving, "the wheel moved the view up");
                verify(!newestLineInView(lines));
            } else if (data.tag === "scrolled up slowly, line by line") {
                for (let i = 0; i < 20; ++i) {
                    lines.contentY -= 7;
                    wait(0);
                }
            } else if (data.tag === "jumped back, rows reused") {
                for (let index = 40; index >= 10; index -= 6) {
                    lines.positionViewAtIndex(index, ListView.Beginning);
                    wait(0);
                }
            }
            wait(0);
            const shown = linesOnScreen(lines);
            verify(shown.length > 3, "lines are shown: " + shown.length);
            const heard = screenReader.heardRows(lines);
            const unheard = shown.filter(row => heard.indexOf(row) < 0).map(row => row.shownLine);
            compare(unheard.join(" | "), "", "shown but not heard; heard: "
                    + heard.map(row => row.shownLine === undefined ? "(not a line)" : row.shownLine).join(" | "));
        }

        function test_listIsNamedForScreenReaders() {
            const console = makeConsole();
            compare(findChild(console, "lines").Accessible.name, "Console");
        }
    }
}
