import QtQuick
import QtQuick.Controls

// The program's one button: Return and Enter press it as Space does, and so does the
// accessible "Press" action that screen readers, switch access and voice control
// invoke (Qt 6.4's own press action on a button clicks nothing). A disabled button is
// inert to all of them, as to a click. It is a ToolButton for the flat ripple the
// glyph buttons keep; every other use draws its own background and content, which
// fills the button: the start button and Clear are drawn exactly as large as they
// stand. The login form's button sets its own insets.
ToolButton {
    id: button
    focusPolicy: Qt.StrongFocus

    // Whether a tooltip the button carries may show: while it is hovered or has the
    // keyboard focus, from the time it is pressed (or hidden) no longer, until the
    // pointer and the focus have both left it.
    readonly property bool toolTipShown: visible && (hovered || visualFocus) && !toolTipDismissed
    property bool toolTipDismissed: false

    function press() {
        if (enabled)
            clicked();
    }

    Keys.onReturnPressed: press()
    Keys.onEnterPressed: press()
    Accessible.onPressAction: press()

    onPressedChanged: if (pressed) toolTipDismissed = true
    onClicked: toolTipDismissed = true
    onHoveredChanged: if (!hovered && !visualFocus) toolTipDismissed = false
    onVisualFocusChanged: if (!hovered && !visualFocus) toolTipDismissed = false
}
