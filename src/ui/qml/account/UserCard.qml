import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessaro
import Tessaro.Atoms

// The menu's account box. Signed out it offers "Login", which opens the login form in
// a dialog over the dimmed window; signed in it greets the user by name and offers
// "Log Out". Expanded it is a card with text, collapsed only an avatar with a tooltip.
Item {
    id: card

    property bool expanded
    readonly property bool signedIn: Store.accountProvider.signedIn
    readonly property string accountName: Store.accountProvider.name

    implicitWidth: expanded ? 250 : 40
    implicitHeight: expanded ? expandedCard.implicitHeight : 40 + 12

    function openLoginDialog() {
        loginDialog.open();
    }

    // What lies behind the dialog, for its form to blur: the outermost item that holds
    // this card. The window's overlay, which holds the dialog itself, is beside it.
    function contentBehindDialog(): Item {
        let item = card;
        while (item.parent && item.parent !== card.Window.contentItem)
            item = item.parent;
        return item;
    }

    // A light grey disc with the person glyph, filled in once somebody is signed in.
    component Avatar: Rectangle {
        id: avatar
        property bool filled
        implicitWidth: 40
        implicitHeight: 40
        radius: 20
        color: Theme.avatarColor
        Accessible.ignored: true

        GlyphText {
            objectName: "avatarGlyph"
            anchors.centerIn: parent
            text: avatar.filled ? Glyphs.person : Glyphs.personOutline
            font.pixelSize: 24
            color: Theme.avatarGlyphColor
        }
    }

    Rectangle {
        id: expandedCard
        objectName: "expandedCard"
        visible: card.expanded
        width: card.width
        implicitHeight: row.implicitHeight + 2 * row.anchors.margins
        radius: 10
        color: Theme.cardColor

        // Signed out, the whole card opens the login dialog; signed in it is inert.
        AppButton {
            id: loginArea
            objectName: "loginArea"
            anchors.fill: parent
            visible: !card.signedIn
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: "Login"
            onClicked: card.openLoginDialog()

            background: Item {
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: Theme.primary
                    opacity: loginArea.pressed ? 0.18 : loginArea.hovered ? 0.07 : 0
                }
                FocusRing {
                    visible: loginArea.visualFocus
                    radius: 10
                }
            }
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: 11
            spacing: 0

            Avatar {
                Layout.leftMargin: 4
                filled: card.signedIn
            }

            ColumnLayout {
                Layout.leftMargin: 15
                Layout.fillWidth: true
                // Lets a long name shrink the column rather than push the button out.
                Layout.minimumWidth: 0
                spacing: 0

                Label {
                    objectName: "greeting"
                    Layout.fillWidth: true
                    text: card.signedIn ? "Welcome!" : "Login"
                    elide: Text.ElideRight
                    font.family: Theme.textFamily
                    font.pixelSize: 20
                    font.weight: Font.Medium
                    color: Theme.bodyTextColor
                    Accessible.ignored: true
                    // Signed out, the card's button already says "Login".
                    SpokenText {
                        visible: card.signedIn
                        text: "Welcome!"
                    }
                }
                Label {
                    id: nameLabel
                    objectName: "accountName"
                    visible: card.signedIn
                    Layout.fillWidth: true
                    text: card.accountName
                    // Long names end in "…"; hovering shows the whole name.
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.textFamily
                    font.weight: 700
                    color: Theme.primary
                    Accessible.ignored: true
                    SpokenText {
                        text: card.accountName
                    }

                    HoverHandler {
                        id: nameHover
                    }
                    ToolTip.visible: nameLabel.truncated && nameHover.hovered
                    ToolTip.text: card.accountName
                }
            }

            GlyphText {
                objectName: "loginHint"
                visible: !card.signedIn
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: Glyphs.login
                font.pixelSize: 20
                color: Theme.iconColor
                Accessible.ignored: true
            }

            // The icon and its margin of 8, nothing more: the style's own background
            // is drawn wider and would cut "Welcome!" short.
            GlyphButton {
                id: logoutButton
                objectName: "logoutButton"
                visible: card.signedIn
                padding: 8
                glyph: Glyphs.logout
                glyphSize: 24
                Accessible.name: "Log Out"
                ToolTip.visible: toolTipShown
                ToolTip.text: "Log Out"
                background: Rectangle {
                    objectName: "logoutFeedback"
                    radius: 20
                    color: Qt.rgba(Theme.iconColor.r, Theme.iconColor.g, Theme.iconColor.b,
                                   logoutButton.pressed ? 0.2 : logoutButton.hovered ? 0.08 : 0)
                    border.width: logoutButton.visualFocus ? 2 : 0
                    border.color: Theme.primary
                }
                onClicked: Store.accountProvider.logout()
            }
        }
    }

    // Collapsed: the avatar alone. It opens the login dialog while signed out and is
    // inert otherwise; its tooltip names the signed-in user.
    AppButton {
        id: avatarButton
        objectName: "avatarButton"
        visible: !card.expanded
        anchors.horizontalCenter: parent.horizontalCenter
        width: 40
        height: 40
        padding: 0
        hoverEnabled: true
        focusPolicy: card.signedIn ? Qt.NoFocus : Qt.StrongFocus
        Accessible.name: "Login"
        // Signed in, it is no button: a control keeps the button role whatever it is
        // given, so it hides itself and the avatar speaks as a picture of the user.
        Accessible.ignored: card.signedIn
        ToolTip.visible: toolTipShown
        ToolTip.text: card.signedIn ? card.accountName : "Login"
        onClicked: if (!card.signedIn) card.openLoginDialog()

        contentItem: Avatar {
            filled: card.signedIn
        }
        SpokenText {
            visible: card.signedIn
            role: Accessible.Graphic
            text: card.accountName
        }
        background: Item {
            z: 1
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: Theme.primary
                opacity: card.signedIn ? 0 : avatarButton.pressed ? 0.25 : 0
            }
            FocusRing {
                visible: avatarButton.visualFocus
                radius: 20
            }
        }
    }

    // Modal over the whole window, menu included; a press outside dismisses it. Each
    // opening builds a fresh form, so a dismissed one comes back empty.
    Popup {
        id: loginDialog
        objectName: "loginDialog"
        parent: Overlay.overlay
        modal: true
        dim: true
        focus: true
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        anchors.centerIn: parent
        width: parent ? Math.min(700, parent.width - 40) : 700
        height: formLoader.form ? formLoader.form.implicitHeight : 0
        padding: 0
        background: null
        onOpened: if (formLoader.form) formLoader.form.refreshBackdrop() // qmllint disable

        Overlay.modal: Rectangle {
            objectName: "dialogDim"
            color: Theme.dimColor
            Behavior on opacity {
                NumberAnimation {
                    duration: 150
                }
            }
        }

        // The form is compiled when the dialog first opens, not with the window, so it
        // is named by its file and reached untyped (qmllint then sees a plain Item;
        // no category named: 6.4 and 6.8 name it differently).
        Loader {
            id: formLoader
            readonly property Item form: item as Item
            anchors.fill: parent
            active: loginDialog.visible
            source: "LoginPage.qml"
            onLoaded: {
                item.objectName = "dialogLoginPage";
                item.backdrop = card.contentBehindDialog(); // qmllint disable
                item.closeRequested.connect(loginDialog.close); // qmllint disable
            }
        }
    }
}
