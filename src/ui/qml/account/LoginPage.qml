pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessaro
import Tessaro.Account
import Tessaro.Effects
import Tessaro.Atoms

// The login form on its blurred, translucent panel. It owns only its input state; the
// sign-in itself belongs to Store.accountProvider. Once an account is present the form
// empties its panel and asks whoever shows it to close it (closeRequested).
Item {
    id: page

    // What lies behind the panel, blurred through it; an item that does not contain
    // the form (the window's content when the form sits in a dialog). None: no blur.
    property Item backdrop: null
    readonly property bool accountPresent: Store.accountProvider.signedIn
    // The part of the backdrop that the panel covers, in the backdrop's coordinates.
    // Measured, not bound: nothing tells a binding that the panel has moved in the
    // scene. (A binding that merely read the sizes, to be run again when they change,
    // lost those reads where the QML compiler turns it into C++: Qt 6.8 drops reads
    // whose value goes unused, and the binding's dependencies with them; the blur then
    // kept the rectangle of the panel's first, unplaced frame.)
    property rect backdropRect: Qt.rect(0, 0, 0, 0)

    signal closeRequested()

    // Call once the form has come to rest over the backdrop (a dialog's opening
    // animation moves it without telling bindings), so the blur lines up again. Also
    // called here whenever the window, the panel or the backdrop changes.
    function refreshBackdrop() {
        backdropRect = backdrop ? panel.mapToItem(backdrop, 0, 0, panel.width, panel.height)
                                : Qt.rect(0, 0, 0, 0);
    }

    onBackdropChanged: refreshBackdrop()
    Component.onCompleted: {
        refreshBackdrop();
        if (accountPresent)
            closeRequested();
    }

    // The centred panel moves over the backdrop when the window changes size.
    Connections {
        target: page.Window
        function onWidthChanged() { page.refreshBackdrop(); }
        function onHeightChanged() { page.refreshBackdrop(); }
    }

    implicitWidth: 700
    implicitHeight: panel.height

    onAccountPresentChanged: if (accountPresent) closeRequested()

    LoginFormController {
        id: form
        accountProvider: Store.accountProvider
        standardOutput: Store.standardOutput
    }

    function submit(path) {
        form.submit(usernameInput.text, passwordInput.text, path);
    }

    Item {
        id: panel
        objectName: "panel"
        anchors.centerIn: parent
        width: Math.min(700, page.width)
        height: Math.min(700, content.implicitHeight + 2 * content.anchors.margins)
        visible: !page.accountPresent
        onWidthChanged: page.refreshBackdrop()
        onHeightChanged: page.refreshBackdrop()

        PanelBlur {
            objectName: "panelBlur"
            anchors.fill: parent
            visible: page.backdrop !== null
            radius: 10
            sourceItem: page.backdrop
            sourceRect: page.backdropRect
        }

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Qt.rgba(Theme.opaqueCardColor.r, Theme.opaqueCardColor.g, Theme.opaqueCardColor.b, 240 / 255)
        }

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 20
            spacing: 0

            Label {
                text: "Login"
                font.family: Theme.textFamily
                font.pixelSize: 35
                font.weight: 700
                color: Theme.bodyTextColor
                Accessible.ignored: true
                SpokenText {
                    role: Accessible.Heading
                    text: "Login"
                }
            }

            LabeledTextField {
                id: usernameInput
                objectName: "usernameInput"
                Layout.fillWidth: true
                Layout.topMargin: 30
                icon: Glyphs.personOutline
                label: "Username"
                onSubmitted: passwordInput.forceActiveFocus(Qt.TabFocusReason)
            }

            LabeledTextField {
                id: passwordInput
                objectName: "passwordInput"
                Layout.fillWidth: true
                Layout.topMargin: 30
                Layout.bottomMargin: 15
                icon: Glyphs.key
                label: "Password"
                obscure: true
                onSubmitted: {
                    // Enter hands the focus on, as Tab would, to the button the attempt
                    // then keeps busy; the attempt itself starts once it is there.
                    const attempt = !form.isLoading;
                    passwordInput.focusNext();
                    if (attempt)
                        page.submit(LoginFormController.Enter);
                }
            }

            Rectangle {
                objectName: "errorLine"
                visible: form.hasError
                Layout.fillWidth: true
                implicitHeight: errorRow.implicitHeight + 2 * errorRow.anchors.margins
                radius: 10
                color: Qt.rgba(Theme.errorColor.r, Theme.errorColor.g, Theme.errorColor.b, 0.2)
                Accessible.role: Accessible.AlertMessage
                Accessible.name: errorText.text

                RowLayout {
                    id: errorRow
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 15

                    GlyphText {
                        text: Glyphs.error
                        font.pixelSize: 24
                        color: Theme.errorColor
                        Accessible.ignored: true
                    }
                    Label {
                        id: errorText
                        Layout.fillWidth: true
                        text: "There was an error logging in. Please try again."
                        wrapMode: Text.Wrap
                        maximumLineCount: 5
                        elide: Text.ElideRight
                        font.family: Theme.textFamily
                        color: Theme.bodyTextColor
                        // The error line's own name already says it.
                        Accessible.ignored: true
                    }
                }
            }

            AppButton {
                id: submitButton
                objectName: "submitButton"
                Layout.topMargin: 15
                Layout.alignment: Qt.AlignLeft
                // The pill keeps 18 of blue above and below its content; the insets
                // are the room around it that a raised button leaves for its shadow.
                topInset: 6
                bottomInset: 6
                leftPadding: 50
                rightPadding: 50
                topPadding: topInset + 18
                bottomPadding: bottomInset + 18
                enabled: !form.isLoading
                text: form.isLoading ? "Loading" : "Continue"
                Accessible.name: text

                contentItem: RowLayout {
                    spacing: 10
                    Label {
                        text: submitButton.text
                        color: Theme.onFillColor
                        // The button's own name already says it.
                        Accessible.ignored: true
                        font.family: Theme.textFamily
                        font.pixelSize: 16
                        font.weight: Font.Medium
                    }
                    GlyphText {
                        visible: !form.isLoading
                        text: Glyphs.forward
                        font.pixelSize: 20
                        color: Theme.onFillColor
                        Accessible.ignored: true
                    }
                    BusyIndicator {
                        objectName: "busyIndicator"
                        visible: form.isLoading
                        running: form.isLoading
                        implicitWidth: 25
                        implicitHeight: 25
                        padding: 0
                        Material.accent: Theme.onFillColor
                    }
                }
                // The primary colour in every state, also while disabled; a pill with a shadow.
                background: Item {
                    RoundedShadow {
                        anchors.fill: parent
                        radius: height / 2
                        blurRadius: 4.2
                        verticalOffset: 2
                        color: Theme.buttonShadowColor
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: Theme.primary
                        border.width: submitButton.visualFocus ? 2 : 0
                        border.color: Theme.bodyTextColor
                    }
                }

                onClicked: page.submit(LoginFormController.Button)
            }
        }
    }
}
