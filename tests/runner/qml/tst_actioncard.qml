import QtQuick
import QtTest
import Tessaro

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
            label: "Start Flashing"
            actions: helper.steps
            commandProvider: Store.commandFlashProvider
        }
    }

    TestCase {
        id: testCase
        name: "ActionCard"
        when: windowShown

        function init() {
            Store.serialProvider = "";
            Store.commandFlashProvider.clear();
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

        function test_runByKeyboardUntilAFailure() {
            const runsBefore = helper.runs();
            const card = createTemporaryObject(cardComponent, root);
            const start = findChild(card, "startButton");
            const status = findChild(card, "statusRow");
            compare(start.Accessible.name, "Start Flashing");
            verify(!start.enabled);
            compare(status.title, "Complete");
            compare(status.stepState, "pending");
            // No outcome yet: a screen reader does not hear the flat "Complete".
            verify(status.Accessible.ignored);
            compare(spokenRows(card), ["Download Files, pending", "Download Tools, pending", "Install Firmware, pending"]);

            Store.serialProvider = "COM3";
            verify(start.enabled);
            start.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            verify(!start.enabled);
            verify(Store.inProgProvider);
            compare(rowStates(card), ["inProgress", "pending", "pending"]);
            compare(spokenRows(card), ["Download Files, in progress", "Download Tools, pending", "Install Firmware, pending"]);
            verify(status.Accessible.ignored);
            compare(Store.commandFlashProvider.count, 1);

            helper.finish(0, true);
            compare(rowStates(card), ["done", "inProgress", "pending"]);
            helper.finish(1, false);
            compare(rowStates(card), ["done", "fail", "pending"]);
            compare(status.title, "Failed");
            compare(status.stepState, "inProgress");
            compare(spokenRows(card), ["Download Files, done", "Download Tools, failed", "Install Firmware, pending"]);
            verify(!status.Accessible.ignored);
            compare(status.Accessible.name, "Failed");
            verify(start.enabled);
            verify(!Store.inProgProvider);
            compare(helper.runs() - runsBefore, 2);
        }

        function visibleIn(list, row) {
            const top = row.mapToItem(list.contentItem, 0, 0).y;
            return top >= list.contentY && top + row.height <= list.contentY + list.height;
        }

        function test_theRunningRowAndTheOutcomeStayInView() {
            root.height = 330; // room for about one and a half rows
            const card = createTemporaryObject(cardComponent, root);
            const list = findChild(card, "progressList");
            verify(list.contentHeight > list.height);
            Store.serialProvider = "COM3";
            findChild(card, "startButton").clicked();
            helper.finish(0, true);
            helper.finish(1, true);
            tryVerify(() => visibleIn(list, findRow(card, "Install Firmware")));
            helper.finish(2, true);
            tryVerify(() => visibleIn(list, findChild(card, "statusRow")));
            root.height = 500;
        }

        function test_aNewCardShowsTheStepsPending() {
            Store.serialProvider = "COM3";
            const first = cardComponent.createObject(root);
            findChild(first, "startButton").clicked();
            helper.finish(0, true);
            helper.finish(1, false);
            compare(rowStates(first), ["done", "fail", "pending"]);
            first.destroy();
            tryVerify(() => helper.steps.items[0].stateName === "pending");

            const card = createTemporaryObject(cardComponent, root);
            compare(rowStates(card), ["pending", "pending", "pending"]);
            compare(findChild(card, "statusRow").stepState, "pending");
            compare(findChild(card, "statusRow").title, "Complete");
            compare(Store.commandFlashProvider.count, 4); // the log outlives the card
        }
    }
}
