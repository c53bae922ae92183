import QtQuick
import QtTest
import Tessaro
import Tessaro.Run

// The action card's wiring: the start button follows the controller, the rows follow
// the steps, the status row follows the run.
Item {
    id: root
    width: 970
    height: 500

    Component {
        id: cardComponent
        ActionCard {
            anchors.fill: parent
            page: helper.page("Flashing")
        }
    }

    // Short enough for the progress list to scroll.
    Component {
        id: shortCardComponent
        ActionCard {
            width: root.width
            height: 260
            page: helper.page("Flashing")
        }
    }

    TestCase {
        id: testCase
        name: "ActionCard"
        when: windowShown

        function init() {
            Store.serialProvider.portName = "";
            Store.operationPages.page("flash").commandProvider.clear();
            PageStorage.clear();
        }

        function rowStates(card) {
            const states = [];
            for (const title of ["Download Files", "Download Tools", "Install Firmware"])
                states.push(findRow(card, title).stepState);
            return states;
        }

        // What a screen reader hears of each step row.
        function spokenRows(card) {
            const names = [];
            for (const title of ["Download Files", "Download Tools", "Install Firmware"])
                names.push(findRow(card, title).Accessible.name);
            return names;
        }

        function findRow(item, title) {
            if (item.title === title && item.isStep !== undefined)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = findRow(item.children[i], title);
                if (found)
                    return found;
            }
            return null;
        }

        // Where each button's drawn background stands in the part that holds it.
        function test_buttonShapes_data() {
            return [
                { tag: "start", button: "startButton", frame: "", leftGap: 20, bottomGap: 20, width: 350 - 40,
                  radius: 5, padding: [50, 20] },
                { tag: "clear", button: "clearButton", frame: "console", rightGap: 1, bottomGap: 1, width: 40,
                  height: 40, radius: 20 }
            ];
        }
        function test_buttonShapes(data) {
            helper.publish(Store.operationPages.page("flash").commandProvider, "a line, so that Clear shows");
            const card = createTemporaryObject(cardComponent, root);
            waitForRendering(card);
            const frame = data.frame ? findChild(card, data.frame) : card;
            const button = findChild(card, data.button);
            const background = button.background;
            const at = background.mapToItem(frame, 0, 0);
            compare(background.width, data.width);
            compare(background.height, data.height ?? button.height);
            compare(background.radius, data.radius);
            compare(frame.height - (at.y + background.height), data.bottomGap);
            if (data.leftGap !== undefined)
                compare(at.x, data.leftGap);
            if (data.rightGap !== undefined)
                compare(frame.width - (at.x + background.width), data.rightGap);
            if (data.padding) {
                compare([button.leftPadding, button.rightPadding], [data.padding[0], data.padding[0]]);
                compare([button.topPadding, button.bottomPadding], [data.padding[1], data.padding[1]]);
                compare(background.height, button.implicitContentHeight + 2 * data.padding[1]);
            }
        }

        function test_progressListKeepsItsPlacePerLabel() {
            let card = createTemporaryObject(shortCardComponent, root);
            let list = findChild(card, "progressList");
            tryVerify(() => list.contentHeight > list.height + 60);
            list.contentY = 60;
            card.destroy();
            wait(0);

            card = createTemporaryObject(shortCardComponent, root);
            list = findChild(card, "progressList");
            tryCompare(list, "contentY", 60);
            // Another label has a place of its own.
            const other = createTemporaryObject(shortCardComponent, root, { page: helper.page("Testing") });
            const otherList = findChild(other, "progressList");
            tryVerify(() => otherList.contentHeight > otherList.height);
            compare(otherList.contentY, 0);
        }

        // The status row's disc glows wherever any part of the row is in the list's
        // view, from its first pixel row to its last, and only there.
        function test_theStatusGlowIsDrawnWhileTheRowIsInView() {
            const card = createTemporaryObject(shortCardComponent, root);
            const list = findChild(card, "progressList");
            const status = findChild(card, "statusRow");
            const glow = findChild(status, "statusGlow");
            tryVerify(() => list.contentHeight > list.height);
            const top = status.mapToItem(list.contentItem, 0, 0).y;
            verify(top > list.contentY + list.height, "the status row is below the list's end at first");
            verify(!glow.visible);
            const places = [
                { contentY: top - list.height + 1, shown: true },   // its first pixel row in view
                { contentY: list.contentHeight - list.height, shown: true }, // the list's end
                { contentY: top - list.height - 1, shown: false },  // just below the view
                { contentY: 0, shown: false },
            ];
            for (const place of places) {
                list.contentY = place.contentY;
                compare(glow.visible, place.shown, "at " + place.contentY);
            }
        }

        function test_runByKeyboardUntilAFailure() {
            const runsBefore = helper.runs();
            const card = createTemporaryObject(cardComponent, root);
            const start = findChild(card, "startButton");
            const status = findChild(card, "statusRow");
            compare(start.Accessible.name, "Start Flashing");
            verify(!start.enabled, "the start button is disabled while no port is chosen");
            compare(status.title, "Complete");
            compare(status.stepState, ProgressCardState.Pending);
            // No outcome yet: a screen reader does not hear the flat "Complete".
            verify(status.Accessible.ignored);
            compare(spokenRows(card), ["Download Files, pending", "Download Tools, pending", "Install Firmware, pending"]);

            Store.serialProvider.portName = "COM3";
            verify(start.enabled, "the start button is enabled");
            start.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            verify(!start.enabled, "the start button is disabled during the run");
            verify(Store.inProgProvider.inProgress, "a run is in progress");
            compare(rowStates(card), [ProgressCardState.InProgress, ProgressCardState.Pending, ProgressCardState.Pending]);
            compare(spokenRows(card), ["Download Files, in progress", "Download Tools, pending", "Install Firmware, pending"]);
            verify(status.Accessible.ignored);
            compare(Store.operationPages.page("flash").commandProvider.count, 1);

            helper.finish(0, true);
            compare(rowStates(card), [ProgressCardState.Done, ProgressCardState.InProgress, ProgressCardState.Pending]);
            helper.finish(1, false);
            compare(rowStates(card), [ProgressCardState.Done, ProgressCardState.Fail, ProgressCardState.Pending]);
            compare(status.title, "Failed");
            compare(status.stepState, ProgressCardState.InProgress);
            compare(spokenRows(card), ["Download Files, done", "Download Tools, failed", "Install Firmware, pending"]);
            verify(!status.Accessible.ignored);
            compare(status.Accessible.name, "Failed");
            verify(start.enabled, "the start button is enabled");
            verify(!Store.inProgProvider.inProgress, "no run is in progress any more");
            compare(helper.runs() - runsBefore, 2);
        }

        // The running row shows how far its step is, and a screen reader hears it with
        // the row, told anew only once the figure moved 10 points.
        function test_theRunningRowShowsItsProgress() {
            const card = createTemporaryObject(cardComponent, root);
            Store.serialProvider.portName = "COM3";
            findChild(card, "startButton").clicked();
            const row = findRow(card, "Download Files");
            const percent = findChild(row, "percent");
            verify(!percent.visible);
            compare(row.Accessible.name, "Download Files, in progress");

            helper.report(0, 42);
            tryCompare(percent, "text", "42 %");
            verify(percent.visible);
            compare(row.Accessible.name, "Download Files, in progress, 42 percent");
            helper.report(0, 51);
            tryCompare(percent, "text", "51 %");
            compare(row.Accessible.name, "Download Files, in progress, 42 percent");
            helper.report(0, 52);
            tryCompare(row.Accessible, "name", "Download Files, in progress, 52 percent");
            helper.report(0, -1);
            tryCompare(percent, "visible", false);
            compare(row.Accessible.name, "Download Files, in progress");

            helper.report(0, 60);
            tryCompare(percent, "visible", true);
            helper.finish(0, true);
            verify(!percent.visible);
            compare(row.Accessible.name, "Download Files, done");
            const next = findRow(card, "Download Tools");
            verify(!findChild(next, "percent").visible);
            compare(next.Accessible.name, "Download Tools, in progress");
            helper.finish(1, false);
        }

        function visibleIn(list, row) {
            const top = row.mapToItem(list.contentItem, 0, 0).y;
            return top >= list.contentY && top + row.height <= list.contentY + list.height;
        }

        // The "Progress" heading is shown whole or not at all.
        function headingWholeOrHidden(list, card) {
            const heading = findChild(card, "progressHeading");
            const top = heading.mapToItem(list.contentItem, 0, 0).y;
            return top >= list.contentY || top + heading.height <= list.contentY;
        }

        // Window heights that show from about one and a half rows to nearly all of them.
        function test_theRunningRowAndTheOutcomeStayInView_data() {
            const rows = [];
            for (let height = 300; height <= 480; height += 15)
                rows.push({ tag: String(height), height: height });
            return rows;
        }

        function test_theRunningRowAndTheOutcomeStayInView(data) {
            root.height = data.height;
            const card = createTemporaryObject(cardComponent, root);
            const list = findChild(card, "progressList");
            tryVerify(() => list.contentHeight > list.height);
            Store.serialProvider.portName = "COM3";
            findChild(card, "startButton").clicked();
            // The heading is cut only where the list's end allows no more.
            const shown = row => visibleIn(list, row)
                && (headingWholeOrHidden(list, card) || list.contentY >= list.contentHeight - list.height - 0.5);
            tryVerify(() => shown(findRow(card, "Download Files")));
            helper.finish(0, true);
            tryVerify(() => shown(findRow(card, "Download Tools")));
            helper.finish(1, true);
            tryVerify(() => shown(findRow(card, "Install Firmware")));
            helper.finish(2, true);
            tryVerify(() => shown(findChild(card, "statusRow")));
            root.height = 500;
        }

        // Left at its end, by the user or by a place restored, the list shows its last
        // row at the bottom, with no more than its margin below it; a taller window
        // brings the heading back as soon as everything fits.
        function test_theEndOfTheListIsItsLastRow_data() {
            const rows = [];
            for (let height = 300; height <= 480; height += 15) {
                rows.push({ tag: height + ", scrolled", height: height, restored: false });
                rows.push({ tag: height + ", restored", height: height, restored: true });
            }
            return rows;
        }

        function test_theEndOfTheListIsItsLastRow(data) {
            root.height = data.height;
            if (data.restored)
                PageStorage.setOffset("Start Flashing" + "listView", 100000);
            const card = createTemporaryObject(cardComponent, root);
            const list = findChild(card, "progressList");
            const status = findChild(card, "statusRow");
            tryVerify(() => list.contentHeight > list.height);
            if (!data.restored)
                list.contentY = list.contentHeight - list.height;
            tryVerify(() => list.contentY > 0);
            const statusBottom = status.mapToItem(list.contentItem, 0, status.height).y;
            const below = list.contentY + list.height - statusBottom;
            verify(below <= 20.5, "a band of " + below + " px under the status row");

            root.height = 700;
            tryVerify(() => list.contentHeight <= list.height);
            tryCompare(list, "contentY", 0);
            root.height = 500;
        }

        // The heading is as high in both themes, whatever the face: a run at any height
        // scrolls the list to the same place in either.
        function test_theSameStateScrollsAlikeInBothThemes() {
            const places = { light: [], dark: [] };
            for (const theme of ["light", "dark"]) {
                Theme.dark = theme === "dark";
                for (let height = 300; height <= 480; height += 15) {
                    root.height = height;
                    const card = createTemporaryObject(cardComponent, root);
                    const list = findChild(card, "progressList");
                    const running = findRow(card, "Install Firmware");
                    Store.serialProvider.portName = "COM3";
                    findChild(card, "startButton").clicked();
                    helper.finish(0, true);
                    helper.finish(1, true);
                    tryVerify(() => visibleIn(list, running));
                    places[theme].push(height + ": " + list.contentY);
                    helper.finish(2, true);
                    card.destroy();
                    wait(0);
                    PageStorage.clear();
                }
            }
            Theme.dark = false;
            root.height = 500;
            compare(places.dark, places.light);
        }

        function test_aPageShownAgainShowsTheStepsPending() {
            Store.serialProvider.portName = "COM3";
            const card = createTemporaryObject(cardComponent, root);
            findChild(card, "startButton").clicked();
            helper.finish(0, true);
            helper.finish(1, false);
            compare(rowStates(card), [ProgressCardState.Done, ProgressCardState.Fail, ProgressCardState.Pending]);
            compare(findChild(card, "statusRow").stepState, ProgressCardState.InProgress);

            helper.resetRun(card.page);
            compare(rowStates(card), [ProgressCardState.Pending, ProgressCardState.Pending, ProgressCardState.Pending]);
            compare(findChild(card, "statusRow").stepState, ProgressCardState.Pending);
            compare(findChild(card, "statusRow").title, "Complete");
            compare(Store.operationPages.page("flash").commandProvider.count, 5); // the log outlives the run's rows
        }
    }
}
