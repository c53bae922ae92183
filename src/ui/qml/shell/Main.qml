import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tessaro
import Tessaro.Shell
import Tessaro.Account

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

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (router.page) {
            case Router.MainFrame:
                return mainFrame;
            case Router.Login:
                return loginPage;
            }
            return notFoundPage;
        }
    }

    Component {
        id: mainFrame
        MenuWrapper {}
    }
    Component {
        id: loginPage
        LoginPage {
            objectName: "loginPage"
            // Signed in: back to where the user came from, or to the main frame.
            // Components here reach the window's ids: qmllint asks for a bound file
            // (pragma ComponentBehavior: Bound), which Qt 6.4's Loader cannot create.
            onCloseRequested: {
                if (!router.back()) // qmllint disable unqualified
                    router.go("/")
            }
        }
    }
    Component {
        id: notFoundPage
        NotFoundPage {
            objectName: "notFoundPage"
        }
    }
}
