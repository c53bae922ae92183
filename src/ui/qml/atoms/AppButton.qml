import QtQuick
import QtQuick.Controls

// The program's one button: Return and Enter press it as Space does. It is a
// ToolButton for the flat ripple the glyph buttons keep; every other use draws its
// own background and content, which fills the button: the start button and Clear
// are drawn exactly as large as they stand. The login form's button sets a top and
// bottom inset of 6, the margin the style's Button used to give it.
ToolButton {
    id: button
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
}
