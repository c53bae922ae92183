import QtQuick
import QtQuick.Controls
import QtTest
import Tessaro
import Tessaro.Shell

// The main frame and its menu: widths of both looks, selection and its lock during a
// run, tooltips, keyboard use, and what a page switch keeps and renews.
Item {
    id: root
    width: 970
    height: 600

    Component {
        id: frameComponent
        MenuWrapper {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: menuSelections
        signalName: "pageSelected"
    }
    SignalSpy {
        id: backdropRequests
        target: WindowBackdrop
        signalName: "requested"
    }

    TestCase {
        name: "MenuWrapper"
        when: windowShown

        property var frame

        function init() {
            Store.inProgProvider.inProgress = false;
            Store.serialProvider.portName = "";
            Store.operationPages.page("flash").commandProvider.clear();
            Store.operationPages.page("reset").commandProvider.clear();
            helper.forgetPrinted();
            PageStorage.clear();
            frame = createTemporaryObject(frameComponent, root);
            waitForRendering(frame);
            menuSelections.target = menu();
            menuSelections.clear();
            backdropRequests.clear();
        }
        function cleanup() {
            if (Theme.dark) {
                helper.setColorScheme(2);
                tryVerify(() => !Theme.dark);
            }
        }

        function entry(name) {
            return findChild(frame, "menuEntry_" + name);
        }
        function menu() {
            return findChild(frame, "navigationMenu");
        }
        function select(name) {
            mouseClick(entry(name));
            waitForPageChange();
        }
        function waitForPageChange() {
            const pageArea = findChild(frame, "pageArea");
            tryVerify(() => !pageArea.busy);
            wait(0); // the action card is rebuilt once the page's inputs have settled
        }
        function visiblePages() {
            return ["flashPage", "comingSoonPage", "emptyPage"].filter(name => {
                const page = findChild(frame, name);
                return page !== null && page.visible;
            });
        }
        function stepStates(steps) {
            const states = [];
            for (let i = 0; i < steps.count; ++i)
                states.push(steps.at(i).displayState);
            return states;
        }

        function test_startsOnFlashWithTheMenuCollapsed() {
            compare(frame.controller.selectedPage, "flash");
            compare(visiblePages(), ["flashPage"]);
            compare(findChild(frame, "pageArea").depth, 1);
            compare(menu().expanded, false);
            compare(menu().width, menu().implicitWidth);
            verify(menu().width < 232);
            compare(entry("Flash").Accessible.name, "Flash");
        }

        function test_menuWidths() {
            const collapsed = menu().width;
            const toggle = findChild(frame, "menuToggle");
            compare(toggle.Accessible.name, "Expand Menu");
            mouseClick(toggle);
            tryCompare(menu(), "width", 232);
            compare(toggle.Accessible.name, "Minimize Menu");
            // An expanded entry is 200 wide, centred in the menu.
            const box = entry("Reset");
            compare(box.width, 200);
            compare(box.mapToItem(menu(), 0, 0).x, (232 - 200) / 2);
            mouseClick(toggle);
            tryCompare(menu(), "width", collapsed);
        }

        function test_entriesInTableOrder() {
            const tops = ["Flash", "Reset", "Register", "Test"].map(name => entry(name).mapToItem(frame, 0, 0).y);
            for (let i = 1; i < tops.length; ++i)
                verify(tops[i] > tops[i - 1], "entry " + i + " below the one before");
        }

        function test_selectByClick() {
            select("Register");
            compare(frame.controller.selectedPage, "register");
            compare(visiblePages(), ["comingSoonPage"]);
            // The selected entry passes its own name again; the menu does not filter it.
            select("Register");
            compare(menuSelections.count, 2);
            compare(menuSelections.signalArguments[1][0], "register");
            compare(frame.controller.selectedPage, "register");
            compare(helper.printedLines(), []);
        }

        // The window's backdrop material is asked for again at each light/dark switch,
        // in the variant of the new theme.
        function test_backdropFollowsEachThemeSwitch() {
            if (!helper.drivesColorScheme)
                skip("the system's colour scheme cannot be changed from a test here");
            verify(!Theme.dark);
            verify(helper.setColorScheme(1));
            tryVerify(() => Theme.dark);
            compare(backdropRequests.count, 1);
            compare(backdropRequests.signalArguments[0][0], root.Window.window);
            compare(backdropRequests.signalArguments[0][1], true);
            verify(helper.setColorScheme(2));
            tryVerify(() => !Theme.dark);
            compare(backdropRequests.count, 2);
            compare(backdropRequests.signalArguments[1][1], false);
        }

        function test_keyboard_data() {
            return [{tag: "Space", key: Qt.Key_Space}, {tag: "Return", key: Qt.Key_Return},
                    {tag: "Enter", key: Qt.Key_Enter}];
        }
        function test_keyboard(data) {
            // The entries in order, then (past the user card) the toggle.
            entry("Flash").forceActiveFocus();
            const order = [];
            while (order.length < 8 && order[order.length - 1] !== "menuToggle") {
                keyClick(Qt.Key_Tab);
                order.push(root.Window.activeFocusItem.objectName);
            }
            compare(order.slice(0, 3), ["menuEntry_Reset", "menuEntry_Register", "menuEntry_Test"]);
            compare(order[order.length - 1], "menuToggle");

            keyClick(data.key);
            compare(menu().expanded, true);
            entry("Test").forceActiveFocus();
            keyClick(data.key);
            compare(frame.controller.selectedPage, "test");
        }

        function test_runLocksTheEntriesButNotTheToggle() {
            Store.inProgProvider.inProgress = true;
            for (const name of ["Flash", "Reset", "Register", "Test"])
                verify(!entry(name).enabled, name + " inert");
            mouseMove(entry("Reset"));
            compare(findChild(entry("Reset"), "feedback").opacity, 0);
            mouseClick(entry("Reset"));
            compare(frame.controller.selectedPage, "flash");
            compare(helper.printedLines(), []);

            mouseClick(findChild(frame, "menuToggle"));
            compare(menu().expanded, true);
            verify(!entry("Reset").enabled);
            mouseClick(entry("Reset"));
            compare(frame.controller.selectedPage, "flash");
            compare(entry("Flash").Accessible.selected, true);

            // A selection that reaches the frame anyway is refused and reported.
            frame.controller.select("reset");
            compare(frame.controller.selectedPage, "flash");
            compare(helper.printedLines(), ["In P"]);

            Store.inProgProvider.inProgress = false;
            verify(entry("Reset").enabled);
            select("Reset");
            compare(frame.controller.selectedPage, "reset");
        }

        function test_tooltipsOnlyWhileSelectionIsAllowed() {
            const reset = entry("Reset");
            mouseMove(reset);
            tryVerify(() => reset.ToolTip.visible);
            compare(reset.ToolTip.text, "Reset");
            mouseMove(frame, frame.width - 5, frame.height - 5);
            tryVerify(() => !reset.ToolTip.visible);

            Store.inProgProvider.inProgress = true;
            mouseMove(reset);
            wait(reset.ToolTip.delay + 100);
            verify(!reset.ToolTip.visible);

            // The expanded look shows names, not tooltips.
            Store.inProgProvider.inProgress = false;
            mouseClick(findChild(frame, "menuToggle"));
            mouseMove(entry("Test"));
            wait(entry("Test").ToolTip.delay + 100);
            verify(!entry("Test").ToolTip.visible);
        }

        function test_switchKeepsEachLogAndShowsEachPagesRun() {
            const card = findChild(frame, "actionCard");
            const serialCard = findChild(frame, "serialCard");
            const flash = card.page;
            compare(card.label, "Start Flashing");
            compare(card.run, flash.run);
            compare(flash.actions, Store.operationPages.page("flash").actions);
            compare(flash.commandProvider, Store.operationPages.page("flash").commandProvider);

            // As a finished run leaves the page.
            helper.publish(Store.operationPages.page("flash").commandProvider, "> Completed Install Firmware");
            helper.markDone(Store.operationPages.page("flash").actions);

            select("Reset");
            compare(findChild(frame, "actionCard"), card);
            compare(findChild(frame, "serialCard"), serialCard);
            compare(serialCard.title, "Reset");
            compare(card.label, "Start Resetting");
            compare(card.run, card.page.run);
            compare(card.page.actions, Store.operationPages.page("reset").actions);
            compare(card.page.commandProvider, Store.operationPages.page("reset").commandProvider);
            compare(Store.operationPages.page("reset").commandProvider.count, 0);

            Store.serialProvider.portName = "COM3";
            select("Flash");
            compare(card.page, flash);
            compare(card.run, flash.run);
            // Shown again, the Flash page's steps are pending; its log kept its lines.
            verify(stepStates(Store.operationPages.page("flash").actions).every(state => state === ProgressCardState.Pending));
            compare(helper.lines(Store.operationPages.page("flash").commandProvider), ["> Completed Install Firmware"]);
            compare(findChild(card, "startButton").enabled, true);
        }

        function progressList() {
            const list = findChild(findChild(frame, "actionCard"), "progressList");
            tryVerify(() => list.contentHeight > list.height + 100, 1000, "the list scrolls at this size");
            return list;
        }

        // Each page's progress list opens where it was left, whether the page is reached
        // from the other operation page (the card is replaced in place) or from a page of
        // another kind (the whole page is built again).
        function test_progressListKeepsEachPagesPlace_data() {
            return [
                { tag: "direct", path: ["Reset", "Flash", "Reset", "Flash"] },
                { tag: "through Register", path: ["Register", "Reset", "Register", "Flash"] }
            ];
        }
        function test_progressListKeepsEachPagesPlace(data) {
            const places = { "Flash": 60 };
            progressList().contentY = places["Flash"];
            for (const name of data.path) {
                select(name);
                if (name === "Register")
                    continue;
                const list = progressList();
                if (places[name] === undefined) {
                    compare(list.contentY, 0, name + " opens at its top the first time");
                    // Moved as a user would: once its rows are there to be seen.
                    tryVerify(() => list.rowsLaidOut, 1000, name + " lays out its rows");
                    places[name] = 90;
                    list.contentY = places[name];
                } else {
                    tryCompare(list, "contentY", places[name], 1000, name);
                }
            }
        }

        // The newest line is built and lies wholly inside the console's view.
        function newestLineInView(lines) {
            const item = lines.itemAtIndex(lines.count - 1);
            return item !== null && !lines.moving && item.y >= lines.contentY - 1
                && item.y + item.height <= lines.contentY + lines.height + 1;
        }

        // Toggling the menu re-wraps the console's lines; the console still shows the
        // newest one.
        function test_consoleKeepsItsNewestLineThroughAMenuToggle() {
            // One row in the collapsed look, two in the expanded one.
            for (let i = 0; i < 40; ++i)
                helper.publish(Store.operationPages.page("flash").commandProvider, "Saved in /tmp/Tessaro Tools-oBaHLo/support/flasher, line " + i);
            helper.publish(Store.operationPages.page("flash").commandProvider, "> Failed Erase Chip, halting");
            const lines = findChild(frame, "lines");
            tryVerify(() => newestLineInView(lines), 2000);
            const collapsed = menu().width;
            for (const expanded of [true, false]) {
                const rowsBefore = lines.itemAtIndex(lines.count - 2).height;
                mouseClick(findChild(frame, "menuToggle"));
                tryCompare(menu(), "width", expanded ? 232 : collapsed);
                tryVerify(() => lines.itemAtIndex(lines.count - 2).height !== rowsBefore, 1000, "the lines re-wrap");
                tryVerify(() => newestLineInView(lines), 2000, expanded ? "expanded" : "collapsed");
            }
        }

        function test_pagesOfOtherKindsCrossFade() {
            const flashPage = findChild(frame, "flashPage");
            mouseClick(entry("Test"));
            const pageArea = findChild(frame, "pageArea");
            verify(pageArea.busy);
            // The outgoing page keeps what it showed while it fades.
            compare(flashPage.page.title, "Flash");
            compare(flashPage.page.commandProvider, Store.operationPages.page("flash").commandProvider);
            waitForPageChange();
            compare(visiblePages(), ["comingSoonPage"]);
            verify(findChild(frame, "flashPage") === null);

            // Between the two operation pages there is no fade.
            select("Flash");
            mouseClick(entry("Reset"));
            verify(!pageArea.busy);
            compare(findChild(frame, "flashPage").page.title, "Reset");
        }

        function test_nameWithoutPageShowsAnEmptyArea() {
            frame.controller.select("Nowhere");
            waitForPageChange();
            compare(visiblePages(), ["emptyPage"]);
            for (const name of ["Flash", "Reset", "Register", "Test"])
                compare(entry(name).Accessible.selected, false, name + " unmarked");
        }
    }
}
