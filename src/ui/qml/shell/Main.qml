import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tessaro
import Tessaro.Shell

// The application root: window, themes and the router's pages.
ApplicationWindow {
    id: window
    title: "Quorvel Tessaro+ Tools"
    width: 970
    height: 600
    minimumWidth: 970
    minimumHeight: 600
    visible: true

    readonly property Router router: router

    // Where the system offers a backdrop material the window itself stays clear.
    color: WindowBackdrop.available ? "transparent" : Theme.windowColor
    // Qt 6.4's qmllint knows no type for `locale` (QLocale); the assignment itself is sound.
    // (No category named: 6.4 calls it "type", which 6.8 does not know.)
    locale: Qt.locale("en_US") // qmllint disable
    font.family: Theme.textFamily
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.dark ? Material.Teal : Material.Blue

    Router {
        id: router
    }

    // The login page is compiled when it is first shown, not with the window: most
    // starts never show it, and the first frame comes sooner without it.
    readonly property url loginPageUrl: "qrc:/Tessaro/Account/LoginPage.qml"

    Loader {
        id: pageLoader
        anchors.fill: parent

        function show(page) {
            if (page === Router.Login) {
                if (item?.objectName !== "loginPage")
                    setSource(window.loginPageUrl, {objectName: "loginPage"});
            } else {
                sourceComponent = page === Router.MainFrame ? mainFrame : notFoundPage;
            }
        }
        Component.onCompleted: show(router.page)
        onLoaded: {
            // The item's type is known only once the page is loaded, so qmllint sees a
            // plain QObject here. (No category named: 6.4 and 6.8 name it differently.)
            if (item.objectName === "loginPage")
                item.closeRequested.connect(window.closeLoginPage); // qmllint disable
        }
    }
    Connections {
        target: router
        function onLocationChanged() {
            pageLoader.show(router.page);
        }
    }

    // Signed in: back to where the user came from, or to the main frame.
    function closeLoginPage() {
        if (!router.back())
            router.go("/");
    }

    Component {
        id: mainFrame
        MenuWrapper {}
    }
    Component {
        id: notFoundPage
        NotFoundPage {
            objectName: "notFoundPage"
        }
    }
}
