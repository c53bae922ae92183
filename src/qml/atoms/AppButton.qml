import QtQuick
import QtQuick.Controls

// The program's one button: Return and Enter press it as Space does. It is a
// ToolButton for the flat ripple the glyph buttons keep; every other use draws its
// own background and content.
ToolButton {
    id: button
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
}
