import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Tessaro
import Tessaro.Shell

// The application root: the window, the routes and the theme that follows the system.
Item {
    id: root

    Component {
        id: windowComponent
        Main {}
    }

    TestCase {
        name: "AppRoot"
        when: windowShown

        property var window

        function init() {
            window = createTemporaryObject(windowComponent, root);
            verify(waitForRendering(window.contentItem));
        }

        function cleanup() {
            if (helper.drivesColorScheme) {
                verify(helper.setColorScheme(2));
                tryCompare(Theme, "dark", false);
            }
        }

        function shownPage() {
            for (const name of ["menuWrapper", "loginPage", "notFoundPage"]) {
                const page = findChild(window.contentItem, name);
                if (page && page.visible)
                    return name;
            }
            return "";
        }

        function test_window() {
            compare(window.title, "Quorvel Tessaro+ Tools");
            compare(window.width, 970);
            compare(window.height, 600);
            compare(window.minimumWidth, 970);
            compare(window.minimumHeight, 600);
            compare(window.Material.primary, Theme.primary);
            compare(Theme.primary, "#00ade2");
            compare(shownPage(), "menuWrapper");
        }

        function test_routes_data() {
            return [{tag: "login", location: "/login", page: "loginPage"},
                    {tag: "unknown", location: "/x", page: "notFoundPage"},
                    {tag: "root", location: "/", page: "menuWrapper"}];
        }
        function test_routes(data) {
            window.router.go(data.location);
            compare(shownPage(), data.page);
            window.router.back();
            compare(shownPage(), "menuWrapper");
        }

        function test_notFoundIsCentred() {
            window.router.go("/nowhere");
            const text = findChild(window.contentItem, "notFoundText");
            compare(text.text, "Not found");
            const centre = text.mapToItem(window.contentItem, text.width / 2, text.height / 2);
            fuzzyCompare(centre.x, window.width / 2, 1);
            fuzzyCompare(centre.y, window.height / 2, 1);
        }

        function test_themeFollowsTheSystem() {
            if (!helper.drivesColorScheme)
                skip("the system's colour scheme cannot be changed from a test here");
            compare(window.Material.theme, Material.Light);
            compare(window.font.family, "Roboto");

            verify(helper.setColorScheme(1));
            tryCompare(Theme, "dark", true);
            compare(window.Material.theme, Material.Dark);
            verify(window.font.family !== "Roboto", "dark text in the default face");
            fuzzyCompare(Theme.cardColor.a, 150 / 255, 0.001);

            verify(helper.setColorScheme(2));
            tryCompare(Theme, "dark", false);
            compare(window.Material.theme, Material.Light);
            compare(window.font.family, "Roboto");
            fuzzyCompare(Theme.cardColor.a, 180 / 255, 0.001);
        }
    }
}
