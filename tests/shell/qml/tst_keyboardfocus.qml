import QtQuick
import QtQuick.Controls
import QtTest
import Tessaro
import Tessaro.Shell

// Every place Tab stops shows that it holds the focus, in both themes: drawn, not only
// reported. The menu's entries and toggle draw no feedback while left alone, which is
// exactly how Tab finds them. A tooltip that the focus brought goes once its button is
// pressed from the keyboard.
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

    TestCase {
        name: "KeyboardFocus"
        when: windowShown

        property var frame

        function init() {
            Store.inProgProvider.inProgress = false;
            Store.serialProvider.portName = "";
            Store.operationPages.page("flash").commandProvider.clear();
            PageStorage.clear();
        }
        function cleanup() {
            if (Theme.dark) {
                helper.setColorScheme(2);
                tryVerify(() => !Theme.dark);
            }
        }

        function inTheme(dark) {
            if (dark) {
                if (!helper.drivesColorScheme)
                    skip("the system's colour scheme cannot be set here");
                verify(helper.setColorScheme(1));
                tryVerify(() => Theme.dark);
            }
            frame = createTemporaryObject(frameComponent, root);
            waitForRendering(frame);
        }

        // The pixels of `item` (within the window, so a ring drawn at its edge counts)
        // before and after it takes the focus from the keyboard.
        function drawsItsFocus(item, focusTarget) {
            const place = item.mapToItem(root, 0, 0);
            const unfocused = grabImage(root);
            (focusTarget || item).forceActiveFocus(Qt.TabFocusReason);
            verify((focusTarget || item).activeFocus);
            waitForRendering(frame);
            const focused = grabImage(root);
            let differs = 0;
            for (let y = Math.max(0, Math.floor(place.y)); y < Math.min(root.height, place.y + item.height); y += 1) {
                for (let x = Math.max(0, Math.floor(place.x)); x < Math.min(root.width, place.x + item.width); x += 1) {
                    if (!Qt.colorEqual(unfocused.pixel(x, y), focused.pixel(x, y)))
                        ++differs;
                }
            }
            return differs;
        }

        function test_focusedControlsDrawIt_data() {
            const rows = [];
            for (const theme of ["light", "dark"]) {
                for (const look of ["collapsed", "expanded"]) {
                    for (const name of ["menuEntry_Flash", "menuEntry_Reset", "menuEntry_Register", "menuEntry_Test", "menuToggle"])
                        rows.push({ tag: theme + ", " + look + ", " + name, dark: theme === "dark", expanded: look === "expanded", name: name });
                }
            }
            return rows;
        }

        function test_focusedControlsDrawIt(data) {
            inTheme(data.dark);
            if (data.expanded) {
                findChild(frame, "menuToggle").clicked();
                tryVerify(() => findChild(frame, "navigationMenu").expanded);
                waitForRendering(frame);
            }
            const control = findChild(frame, data.name);
            verify(drawsItsFocus(control) > 0, data.name + " looks the same with the focus");
        }

        function test_aPressedButtonsTooltipGoes_data() {
            return [
                { tag: "Disconnect by Enter", name: "disconnectButton", key: Qt.Key_Return },
                { tag: "Clear by Space", name: "clearButton", key: Qt.Key_Space }
            ];
        }

        function test_aPressedButtonsTooltipGoes(data) {
            inTheme(false);
            Store.serialProvider.portName = "COM3";
            helper.publish(Store.operationPages.page("flash").commandProvider, "a line to clear");
            const button = findChild(frame, data.name);
            tryVerify(() => button.visible);
            button.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => button.ToolTip.visible);
            keyClick(data.key);
            // The button has done its work (and gone), and its tooltip with it.
            tryVerify(() => !button.visible);
            tryVerify(() => !button.ToolTip.visible, 1000);
        }

        function test_theConsoleDrawsItsFocus_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }];
        }

        function test_theConsoleDrawsItsFocus(data) {
            inTheme(data.dark);
            for (let i = 0; i < 3; ++i)
                helper.publish(Store.operationPages.page("flash").commandProvider, "line " + i);
            const console = findChild(frame, "console");
            const lines = findChild(console, "lines");
            tryVerify(() => lines.activeFocusOnTab);
            waitForRendering(frame);
            verify(drawsItsFocus(console, lines) > 0, "the console looks the same with the focus");
        }
    }
}
