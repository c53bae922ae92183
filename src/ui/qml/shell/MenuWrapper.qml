import QtQuick
import QtQuick.Layouts
import Tessaro
import Tessaro.Shell
import Tessaro.Account

// The main frame: the navigation menu on the left, the selected page on the right,
// on a transparent background so that the window backdrop shows through.
Item {
    id: frame
    objectName: "menuWrapper"

    readonly property MenuWrapperController controller: controller

    MenuWrapperController {
        id: controller
        inProgProvider: Store.inProgProvider
        operationPages: Store.operationPages
        standardOutput: Store.standardOutput
    }

    // The window backdrop follows the theme: applied once the frame is in its window,
    // and again at each switch between light and dark.
    function applyBackdrop() {
        WindowBackdrop.apply(Window.window, Theme.dark);
    }
    Window.onWindowChanged: applyBackdrop()
    Component.onCompleted: applyBackdrop()
    Connections {
        target: Theme
        function onDarkChanged() {
            frame.applyBackdrop();
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        NavigationMenu {
            id: menu
            objectName: "navigationMenu"
            readonly property real areaWidth: controller.menuExpanded ? 232 : implicitWidth
            Layout.fillHeight: true
            Layout.preferredWidth: areaWidth
            Layout.minimumWidth: areaWidth
            Layout.maximumWidth: areaWidth

            selectedPage: controller.selectedPage
            pageIcons: controller.pageIcons
            expanded: controller.menuExpanded
            selectable: controller.selectionAllowed
            // Components here reach the frame's ids: qmllint asks for a bound file
            // (pragma ComponentBehavior: Bound), which Qt 6.4's Loader cannot create
            // (the menu loads the user card).
            userCard: Component {
                UserCard {
                    expanded: controller.menuExpanded // qmllint disable unqualified
                }
            }
            onPageSelected: id => controller.select(id)
            onToggleRequested: controller.toggle()
        }

        PageArea {
            id: pageArea
            objectName: "pageArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            kind: controller.pageKind
            operationPage: controller.operationPage
        }
    }
}
