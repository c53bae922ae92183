import QtQuick
import QtQuick.Controls

// The program's one button: Return and Enter press it as Space does. It is a
// ToolButton for the flat ripple the glyph buttons keep; every other use draws its
// own background and content. The filled buttons set a top and bottom inset of 6,
// the margin the style's Button used to give them.
ToolButton {
    id: button
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
}
