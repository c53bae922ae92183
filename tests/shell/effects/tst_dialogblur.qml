import QtQuick
import QtTest
import Tessaro
import Tessaro.Account

// The login dialog's panel lets what lies behind the dialog show through, faintly and
// blurred, with the shaders really running: over a dark patch of the window the panel
// is darker than over the light rest. (The dialog itself lies in the window's overlay;
// a panel that blurred the whole window would be blurring itself.)
Item {
    id: root
    width: 970
    height: 600

    Rectangle {
        anchors.fill: parent
        color: Theme.windowColor
    }
    Rectangle {
        id: patch
        width: 100
        height: 100
        color: "black"
    }

    Component {
        id: cardComponent
        UserCard {
            x: 10
            y: 400
            width: 222
            expanded: true
        }
    }

    TestCase {
        name: "DialogBlur"
        when: windowShown

        function test_panelShowsWhatLiesBehind_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }];
        }

        function test_panelShowsWhatLiesBehind(data) {
            Theme.dark = data.dark;
            const card = createTemporaryObject(cardComponent, root);
            const dialog = findChild(card, "loginDialog");
            card.openLoginDialog();
            tryCompare(dialog, "opened", true);
            const page = findChild(dialog.contentItem, "dialogLoginPage");
            const panel = findChild(page, "panel");
            verify(!findChild(page, "panelBlur").failed, "the blur's shaders run");
            // The empty corners of the panel, right of the title and right of the button.
            const darkSpot = panel.mapToItem(root, panel.width - 60, 40);
            const lightSpot = panel.mapToItem(root, panel.width - 60, panel.height - 40);
            patch.x = darkSpot.x - 50;
            patch.y = darkSpot.y - 50;
            page.refreshBackdrop();
            const brightness = spot => {
                const pixel = grabImage(root).pixel(Math.round(spot.x), Math.round(spot.y));
                return pixel.r + pixel.g + pixel.b;
            };
            tryVerify(() => brightness(darkSpot) < brightness(lightSpot) - 0.006, 2000,
                      "the panel over a black patch: " + brightness(darkSpot) + ", elsewhere: " + brightness(lightSpot));
            dialog.close();
            tryCompare(dialog, "visible", false);
            Theme.dark = false;
        }
    }
}
