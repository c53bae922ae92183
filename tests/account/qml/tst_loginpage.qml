import QtQuick
import QtTest
import Tessaro
import Tessaro.Account

// The login form's rules: what submits, the busy look, the error line, the keyboard
// path and the focus colours, against a real account API on loopback.
Item {
    id: root
    width: 970
    height: 600

    Component {
        id: pageComponent
        LoginPage {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: closeSpy
        signalName: "closeRequested"
    }

    TestCase {
        id: testCase
        name: "LoginPage"
        when: windowShown

        property var page: null

        function init() {
            Store.accountProvider.logout();
            helper.answerLogins(false);
            page = createTemporaryObject(pageComponent, root);
            closeSpy.clear();
            closeSpy.target = page;
        }

        function part(name) {
            return findChild(page, name);
        }
        function field(inputName) {
            return findChild(part(inputName), "field");
        }
        function typeInto(inputName, text) {
            field(inputName).forceActiveFocus(Qt.TabFocusReason);
            keySequence("Ctrl+A");
            keyClick(Qt.Key_Delete);
            for (const character of text)
                keyClick(character);
            compare(field(inputName).text, text);
        }
        function linesSince(count) {
            return helper.printedLines().slice(count);
        }

        function test_emptyFieldsDoNothing_data() {
            return [
                { tag: "both empty, button", username: "", password: "", enter: false },
                { tag: "both empty, Enter", username: "", password: "", enter: true },
                { tag: "no password, button", username: "jdoe", password: "", enter: false },
                { tag: "no password, Enter", username: "jdoe", password: "", enter: true },
                { tag: "no user name, button", username: "", password: "secret", enter: false },
                { tag: "no user name, Enter", username: "", password: "secret", enter: true }
            ];
        }

        function test_emptyFieldsDoNothing(data) {
            const requests = helper.loginRequests();
            const lines = helper.printedLines().length;
            if (data.username.length > 0)
                typeInto("usernameInput", data.username);
            if (data.password.length > 0)
                typeInto("passwordInput", data.password);
            if (data.enter) {
                field("passwordInput").forceActiveFocus(Qt.TabFocusReason);
                keyClick(Qt.Key_Return);
            } else {
                mouseClick(part("submitButton"));
            }
            compare(part("submitButton").text, "Continue");
            verify(part("submitButton").enabled);
            verify(!part("errorLine").visible);
            wait(100);
            compare(helper.loginRequests(), requests);
            compare(linesSince(lines), []);
        }

        function test_refusedLoginFromTheButton() {
            const lines = helper.printedLines().length;
            typeInto("usernameInput", "   ");
            typeInto("passwordInput", "wrong pass");
            verify(!part("errorLine").visible);
            mouseClick(part("submitButton"));

            compare(part("submitButton").text, "Loading");
            verify(!part("submitButton").enabled);
            verify(part("busyIndicator").visible);
            tryCompare(part("submitButton"), "text", "Continue", 20000);

            verify(part("submitButton").enabled);
            verify(!part("busyIndicator").visible);
            verify(part("errorLine").visible);
            compare(part("errorLine").Accessible.name, "There was an error logging in. Please try again.");
            // The texts stay as typed; spaces are sent as they are.
            compare(field("usernameInput").text, "   ");
            compare(field("passwordInput").text, "wrong pass");
            compare(helper.lastLoginBody(), '{"username":"   ","password":"wrong pass"}');
            // The provider's status line, then the button's result.
            compare(linesSince(lines), ["401", "false"]);
            compare(closeSpy.count, 0);
        }

        function test_enterSubmitsOnceAndPrintsNothing() {
            const requests = helper.loginRequests();
            const lines = helper.printedLines().length;
            typeInto("usernameInput", "jdoe");
            typeInto("passwordInput", "secret");
            keyClick(Qt.Key_Return);
            compare(part("submitButton").text, "Loading");
            // A second Enter while the attempt runs starts nothing.
            field("passwordInput").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            // Enter in the user name field still moves on to the password.
            field("usernameInput").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            verify(field("passwordInput").activeFocus);

            tryCompare(part("submitButton"), "text", "Continue", 20000);
            verify(part("errorLine").visible);
            compare(helper.loginRequests(), requests + 1);
            compare(linesSince(lines), ["401"]);
        }

        function test_errorLineStaysDuringTheNextAttempt() {
            typeInto("usernameInput", "jdoe");
            typeInto("passwordInput", "wrong");
            mouseClick(part("submitButton"));
            tryCompare(part("submitButton"), "text", "Continue", 20000);
            verify(part("errorLine").visible);

            mouseClick(part("submitButton"));
            compare(part("submitButton").text, "Loading");
            verify(part("errorLine").visible);
            tryCompare(part("submitButton"), "text", "Continue", 20000);
            verify(part("errorLine").visible);
        }

        function test_successClosesTheForm() {
            const lines = helper.printedLines().length;
            helper.answerLogins(true);
            typeInto("usernameInput", "jdoe");
            typeInto("passwordInput", "secret");
            mouseClick(part("submitButton"));
            tryCompare(closeSpy, "count", 1, 20000);
            verify(Store.accountProvider.signedIn);
            verify(!part("panel").visible);
            tryCompare(part("submitButton"), "text", "Continue");
            compare(linesSince(lines), ["true"]);
        }

        function test_formShownWhileSignedInClosesAtOnce() {
            helper.signIn();
            tryCompare(Store.accountProvider, "signedIn", true, 20000);
            const again = createTemporaryObject(pageComponent, root);
            closeSpy.clear();
            closeSpy.target = again;
            // Already asked during creation; a sign-out and a new sign-in ask again.
            verify(!findChild(again, "panel").visible);
            Store.accountProvider.logout();
            verify(findChild(again, "panel").visible);
            helper.signIn();
            tryCompare(closeSpy, "count", 1, 20000);
        }

        function test_keyboardOrder() {
            // Nothing has the focus when the form opens.
            verify(!field("usernameInput").activeFocus);
            verify(!field("passwordInput").activeFocus);
            field("usernameInput").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Tab);
            verify(field("passwordInput").activeFocus);
            keyClick(Qt.Key_Tab);
            verify(part("submitButton").activeFocus);
            compare(part("submitButton").Accessible.name, "Continue");
            compare(field("usernameInput").Accessible.name, "Username");
            compare(field("passwordInput").Accessible.name, "Password");

            // Enter in the user name field moves to the password field.
            field("usernameInput").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            verify(field("passwordInput").activeFocus);

            // Space on the focused button submits like a click.
            typeInto("usernameInput", "jdoe");
            typeInto("passwordInput", "pw");
            part("submitButton").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            compare(part("submitButton").text, "Loading");
            tryCompare(part("submitButton"), "text", "Continue", 20000);
        }

        // Enter in the password field starts the attempt and hands the focus on, as
        // Tab would: it is not in the password field during the attempt or after it.
        function test_enterInThePasswordMovesTheFocusOn() {
            helper.answerLogins(false);
            typeInto("usernameInput", "jdoe");
            typeInto("passwordInput", "pw");
            keyClick(Qt.Key_Return);
            compare(part("submitButton").text, "Loading");
            verify(!field("passwordInput").activeFocus);
            tryCompare(part("submitButton"), "text", "Continue", 20000);
            verify(!field("passwordInput").activeFocus);
            verify(part("submitButton").activeFocus);
        }

        // The pill shows 18 of its colour above and below its content, 50 beside it.
        function test_continueKeepsItsInnerMargin() {
            const button = part("submitButton");
            const pill = button.background;
            const content = button.contentItem;
            compare(content.y - pill.y, 18);
            compare(pill.y + pill.height - (content.y + content.height), 18);
            compare(content.x - pill.x, 50);
        }

        function test_placeholdersAndObscuredPassword() {
            compare(findChild(part("usernameInput"), "placeholder").text, "Username");
            compare(findChild(part("passwordInput"), "placeholder").text, "Password");
            // A screen reader hears it described so (Qt 6.4 names no password field).
            compare(field("passwordInput").placeholderText, "Password");
            verify(findChild(part("passwordInput"), "placeholder").visible);
            typeInto("passwordInput", "secret");
            verify(!findChild(part("passwordInput"), "placeholder").visible);
            compare(field("passwordInput").displayText, "••••••");
            compare(field("usernameInput").echoMode, TextInput.Normal);

            // Neither copy nor cut gets the password out.
            typeInto("usernameInput", "marker");
            field("usernameInput").selectAll();
            field("usernameInput").copy();
            field("passwordInput").selectAll();
            field("passwordInput").copy();
            field("passwordInput").forceActiveFocus(Qt.TabFocusReason);
            keySequence(StandardKey.Copy);
            keySequence(StandardKey.Cut);
            compare(field("passwordInput").text, "secret");
            typeInto("usernameInput", "");
            field("usernameInput").paste();
            compare(field("usernameInput").text, "marker");
        }

        function cleanup() {
            Theme.dark = false;
        }

        function test_focusColours_data() {
            return [
                { tag: "light", dark: false, lostIcon: "#000000", fill: "#f5f5f5" },
                { tag: "dark", dark: true, lostIcon: "#d8d8d8", fill: "#636363" }
            ];
        }

        function test_focusColours(data) {
            Theme.dark = data.dark;
            const input = part("usernameInput");
            const icon = findChild(input, "icon");
            // The start colours hold until the focus first changes, whatever the theme.
            compare(String(icon.color), "#d8d8d8");
            compare(String(input.borderColor), "#e6e6e6");
            compare(String(findChild(input, "box").color), data.fill);
            field("usernameInput").forceActiveFocus(Qt.TabFocusReason);
            compare(String(icon.color), String(Theme.primary));
            compare(String(input.borderColor), String(Theme.primary));
            field("passwordInput").forceActiveFocus(Qt.TabFocusReason);
            compare(String(icon.color), data.lostIcon);
            compare(String(input.borderColor), "#e6e6e6");
        }
    }
}
