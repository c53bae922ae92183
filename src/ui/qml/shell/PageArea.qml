pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaro
import Tessaro.Shell

// The main frame's page area. Pages of different kinds cross-fade; Flash and Reset
// share one page that updates in place. A file of its own so that its page components
// can be bound to it: the StackView makes them in their own context, which Qt 6.4's
// Loader (the menu's user card) does not.
StackView {
    id: pageArea

    required property int kind
    required property OperationPage operationPage

    function pageFor(kind) {
        switch (kind) {
        case MenuWrapperController.FlashPage:
            return flashPage;
        case MenuWrapperController.ComingSoonPage:
            return comingSoonPage;
        }
        return emptyPage;
    }
    initialItem: pageFor(kind)
    // The kind also "changes" while the frame is being built, before the initial page
    // is in; only later changes replace the page.
    onKindChanged: if (depth > 0)
        replace(pageFor(kind))

    replaceEnter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 150
        }
    }
    replaceExit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: 150
        }
    }

    Component {
        id: flashPage
        FlashPage {
            objectName: "flashPage"
            page: pageArea.operationPage
        }
    }
    Component {
        id: comingSoonPage
        ComingSoonPage {
            objectName: "comingSoonPage"
        }
    }
    Component {
        id: emptyPage
        Item {
            objectName: "emptyPage"
        }
    }
}
