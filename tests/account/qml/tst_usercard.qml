import QtQuick
import QtQuick.Controls
import QtTest
import Tessaro
import Tessaro.Account

// The user card's two looks, signed out and signed in, and the login dialog it opens.
Item {
    id: root
    width: 970
    height: 600

    // The window's own background, which the dialog's dim lies over.
    Rectangle {
        anchors.fill: parent
        color: Theme.windowColor
    }

    Component {
        id: cardComponent
        // As wide as in the expanded menu: 232 less its inset of 5 on both sides.
        UserCard {
            x: 10
            y: 400
            width: 222
        }
    }

    TestCase {
        id: testCase
        name: "UserCard"
        when: windowShown

        function init() {
            Store.accountProvider.logout();
            helper.answerLogins(false);
        }

        function cleanup() {
            Theme.dark = false;
        }

        function makeCard(expanded) {
            const card = createTemporaryObject(cardComponent, root, { expanded: expanded });
            verify(card);
            return card;
        }
        function signIn(name) {
            helper.signIn(name);
            tryCompare(Store.accountProvider, "signedIn", true, 20000);
        }
        function dialogOf(card) {
            return findChild(card, "loginDialog");
        }
        function typeInto(field, text) {
            field.forceActiveFocus(Qt.TabFocusReason);
            for (const character of text)
                keyClick(character);
        }

        function test_signedOutExpanded() {
            const card = makeCard(true);
            compare(findChild(card, "greeting").text, "Login");
            verify(findChild(card, "loginHint").visible);
            verify(!findChild(card, "accountName").visible);
            verify(!findChild(card, "logoutButton").visible);

            // A click anywhere on the card opens the dialog with a form in it.
            const dialog = dialogOf(card);
            verify(!dialog.visible);
            mouseClick(card, card.width - 5, card.height / 2);
            tryCompare(dialog, "opened", true);
            verify(dialog.modal);
            verify(dialog.dim);
            verify(findChild(dialog.contentItem, "dialogLoginPage") !== null);

            // A press outside the dialog dismisses it without signing in.
            mouseClick(root, 5, 5);
            tryCompare(dialog, "visible", false);
            verify(!Store.accountProvider.signedIn);
            compare(findChild(card, "greeting").text, "Login");
        }

        function test_dismissedFormComesBackEmpty() {
            const card = makeCard(true);
            const dialog = dialogOf(card);
            card.openLoginDialog();
            tryCompare(dialog, "opened", true);
            let page = findChild(dialog.contentItem, "dialogLoginPage");
            typeInto(findChild(findChild(page, "usernameInput"), "field"), "jdoe");
            typeInto(findChild(findChild(page, "passwordInput"), "field"), "wrong");
            mouseClick(findChild(page, "submitButton"));
            tryCompare(findChild(page, "errorLine"), "visible", true, 20000);

            dialog.close();
            tryCompare(dialog, "visible", false);
            card.openLoginDialog();
            tryCompare(dialog, "opened", true);
            page = findChild(dialog.contentItem, "dialogLoginPage");
            compare(findChild(findChild(page, "usernameInput"), "field").text, "");
            compare(findChild(findChild(page, "passwordInput"), "field").text, "");
            verify(!findChild(page, "errorLine").visible);
            dialog.close();
            tryCompare(dialog, "visible", false);
        }

        function test_signingInFromTheDialog() {
            helper.answerLogins(true, "Jane Doe");
            const card = makeCard(true);
            const dialog = dialogOf(card);
            mouseClick(card);
            tryCompare(dialog, "opened", true);
            const page = findChild(dialog.contentItem, "dialogLoginPage");
            typeInto(findChild(findChild(page, "usernameInput"), "field"), "jdoe");
            typeInto(findChild(findChild(page, "passwordInput"), "field"), "secret");
            keyClick(Qt.Key_Return);

            // The form closes the dialog itself, and the card greets the user.
            tryCompare(dialog, "visible", false, 20000);
            compare(findChild(card, "greeting").text, "Welcome!");
            compare(findChild(card, "accountName").text, "Jane Doe");
        }

        // The dialog's panel blurs the part of the window that lies behind it: where the
        // centred dialog comes to rest on opening, and again where it lies once the window
        // has changed size (the panel itself keeps its size then).
        function test_dialogBlursThePartBehindItsPanel() {
            const card = makeCard(true);
            const dialog = dialogOf(card);
            card.openLoginDialog();
            tryCompare(dialog, "opened", true);
            const page = findChild(dialog.contentItem, "dialogLoginPage");
            const panel = findChild(page, "panel");
            const blur = findChild(page, "panelBlur");
            compare(blur.sourceItem, root, "the blur takes what the window's content shows");
            const behindPanel = () => panel.mapToItem(root, 0, 0, panel.width, panel.height);
            const blursWhatLiesBehind = where => {
                const matches = () => {
                    const behind = behindPanel();
                    const taken = blur.sourceRect;
                    return taken.x === behind.x && taken.y === behind.y
                        && taken.width === behind.width && taken.height === behind.height;
                };
                tryVerify(matches, 2000,
                          where + ": the panel covers " + behindPanel() + ", the blur takes " + blur.sourceRect);
            };
            const opened = behindPanel();
            verify(opened.x > 0 && opened.y > 0, "the panel lies away from the window's corner: " + opened);
            blursWhatLiesBehind("opened");

            root.width = 860;
            root.height = 560;
            tryCompare(root.Window, "width", 860);
            tryCompare(root.Window, "height", 560);
            tryVerify(() => behindPanel().x !== opened.x && behindPanel().y !== opened.y, 2000,
                      "the centred panel moves: " + opened + " to " + behindPanel());
            compare(behindPanel().width, opened.width, "the panel keeps its size");
            blursWhatLiesBehind("window resized");

            dialog.close();
            tryCompare(dialog, "visible", false);
            root.width = 970;
            root.height = 600;
        }

        // Behind the open dialog the window is darker than without it, in both themes.
        function test_dialogDimsTheWindow_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }];
        }

        function test_dialogDimsTheWindow(data) {
            Theme.dark = data.dark;
            const card = makeCard(true);
            const brightness = () => {
                const pixel = grabImage(root).pixel(5, 5);
                return pixel.r + pixel.g + pixel.b;
            };
            waitForRendering(root);
            const undimmed = brightness();
            compare(undimmed, Theme.windowColor.r + Theme.windowColor.g + Theme.windowColor.b);
            card.openLoginDialog();
            tryCompare(dialogOf(card), "opened", true);
            // Once the dim has faded in: at most 60 % of the window's brightness.
            tryVerify(() => brightness() <= 0.6 * undimmed, 2000, "the window behind is dimmed");
            dialogOf(card).close();
            tryCompare(dialogOf(card), "visible", false);
        }

        function test_signedInExpanded() {
            signIn("Jane Doe");
            const card = makeCard(true);
            compare(findChild(card, "greeting").text, "Welcome!");
            compare(findChild(card, "accountName").text, "Jane Doe");
            verify(!findChild(card, "loginHint").visible);
            const logout = findChild(card, "logoutButton");
            verify(logout.visible);
            compare(logout.ToolTip.text, "Log Out");
            compare(logout.Accessible.name, "Log Out");

            // The card itself is inert now.
            mouseClick(card, 30, card.height / 2);
            wait(50);
            verify(!dialogOf(card).visible);

            // Log Out signs out at once, from the keyboard too.
            logout.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            verify(!Store.accountProvider.signedIn);
            compare(findChild(card, "greeting").text, "Login");
            verify(findChild(card, "loginHint").visible);
        }

        function test_collapsed_data() {
            return [{ tag: "signed out", signedIn: false }, { tag: "signed in", signedIn: true }];
        }

        function test_collapsed(data) {
            if (data.signedIn)
                signIn("Jane Doe");
            const card = makeCard(false);
            compare(card.height, 52);
            verify(!findChild(card, "expandedCard").visible);
            const avatar = findChild(card, "avatarButton");
            verify(avatar.visible);
            compare(avatar.width, 40);
            compare(avatar.height, 40);
            compare(findChild(avatar, "avatarGlyph").text, data.signedIn ? Glyphs.person : Glyphs.personOutline);

            mouseMove(avatar, 20, 20);
            tryCompare(avatar.ToolTip.toolTip, "visible", true);
            compare(avatar.ToolTip.text, data.signedIn ? "Jane Doe" : "Login");
            // What a screen reader hears: a picture of the user, or the button.
            compare(avatar.Accessible.ignored, data.signedIn);
            const spoken = findChild(avatar, "spoken");
            compare(spoken.visible, data.signedIn);
            compare(spoken.Accessible.name, data.signedIn ? "Jane Doe" : "");
            compare(spoken.Accessible.role, Accessible.Graphic);
            if (!data.signedIn)
                compare(avatar.Accessible.name, "Login");

            mouseClick(avatar);
            if (data.signedIn) {
                wait(50);
                verify(!dialogOf(card).visible);
                verify(Store.accountProvider.signedIn);
            } else {
                tryCompare(dialogOf(card), "opened", true);
                dialogOf(card).close();
                tryCompare(dialogOf(card), "visible", false);
            }
            mouseMove(root, 600, 100);
        }

        function test_keyboardOpensTheDialog() {
            const card = makeCard(true);
            const loginArea = findChild(card, "loginArea");
            compare(loginArea.Accessible.name, "Login");
            loginArea.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            tryCompare(dialogOf(card), "opened", true);
            // Escape closes it for keyboard users.
            keyClick(Qt.Key_Escape);
            tryCompare(dialogOf(card), "visible", false);
        }

        function test_longNameStaysInsideTheCard() {
            const longName = "Maximiliane Alexandra Wilhelmina von Hohenzollern-Sigmaringen the Third";
            signIn(longName);
            const card = makeCard(true);
            const name = findChild(card, "accountName");
            const logout = findChild(card, "logoutButton");
            compare(name.text, longName);
            verify(name.truncated);
            compare(name.lineCount, 1);
            // The log-out button keeps its place at the card's end.
            const buttonRight = logout.mapToItem(card, logout.width, 0).x;
            verify(buttonRight <= card.width);
            verify(name.mapToItem(card, name.width, 0).x <= logout.mapToItem(card, 0, 0).x);
            compare(card.width, 222);
            // The whole name on hover.
            mouseMove(name, 10, name.height / 2);
            tryCompare(name.ToolTip.toolTip, "visible", true);
            compare(name.ToolTip.text, longName);
            mouseMove(root, 600, 100);
        }

        // Padding 11, gap 4, avatar 40, gap 15, the text, and the log-out button of its
        // icon (24) and inner margin (8): the greeting shows whole in the title style.
        function test_signedInLayout() {
            signIn("Demo Technician");
            const card = makeCard(true);
            waitForRendering(card);
            const greeting = findChild(card, "greeting");
            const name = findChild(card, "accountName");
            const logout = findChild(card, "logoutButton");
            compare([logout.width, logout.height], [40, 40]);
            compare(logout.background.radius, 20);
            compare(logout.mapToItem(card, logout.width, 0).x, card.width - 11);
            compare(greeting.mapToItem(card, 0, 0).x, 11 + 4 + 40 + 15);
            compare(greeting.width, card.width - 2 * 11 - 4 - 40 - 15 - 40);
            compare(greeting.font.pixelSize, 20);
            compare(greeting.font.weight, Font.Medium);
            verify(!greeting.truncated);
            compare(name.text, "Demo Technician");
        }
    }
}
