pragma Singleton
import QtQuick
import Tessaro

// The program's two colour themes. `dark` follows the system's light or dark setting
// while the program runs.
QtObject {
    property bool dark: SystemColorScheme.dark

    readonly property color primary: "#00ADE2"
    // Text and glyphs on a filled surface: the primary buttons and the lit status discs.
    readonly property color onFillColor: "#FFFFFF"
    // Cards are translucent so that the window backdrop shows through faintly.
    readonly property color cardColor: dark ? Qt.rgba(0x42 / 255, 0x42 / 255, 0x42 / 255, 150 / 255)
                                            : Qt.rgba(1, 1, 1, 180 / 255)
    readonly property color opaqueCardColor: dark ? "#424242" : "#FFFFFF"
    readonly property color windowColor: dark ? "#303030" : "#FAFAFA"
    // Laid over the window behind a modal dialog. The style's own dims with the other
    // theme's background, which lights a dark window up.
    readonly property color dimColor: dark ? "#99000000" : "#99303030"
    readonly property color iconColor: dark ? "#FFFFFF" : "#8A000000"
    readonly property color disabledColor: dark ? "#62FFFFFF" : "#61000000"
    // The selected menu entry's fill: the disabled colour at 10 % opacity.
    readonly property color selectionFill: Qt.rgba(disabledColor.r, disabledColor.g, disabledColor.b, 0.1)
    readonly property color errorColor: dark ? "#CF6679" : "#D32F2F"
    readonly property color shadowColor: "#000000"
    // The shadow under the login form's "Continue".
    readonly property color buttonShadowColor: "#40000000"
    readonly property color bodyTextColor: dark ? "#FFFFFF" : "#DD000000"
    // Step rows and their titles.
    readonly property color stepTextColor: dark ? "#F0F0F0" : "#4E4E4E"
    readonly property color flatRowColor: dark ? "#2E2E2E" : "#F0F0F0"
    // Marks a selected port and a successful run.
    readonly property color green: "#00B633"
    readonly property color standardGreen: "#4CAF50"
    // Material yellow, shade 800.
    readonly property color darkYellow: "#F9A825"
    // The console is dark in both themes.
    readonly property color consoleColor: Qt.rgba(0, 0, 0, 0.87)
    readonly property color consoleTextColor: "#FFFFFF"
    readonly property color consolePlaceholderColor: "#808080"
    // The login form's fields: their box, its border, and the icon until the field
    // first takes the focus (idle) and after it has left it.
    readonly property color fieldColor: dark ? "#636363" : "#F5F5F5"
    readonly property color fieldBorderColor: "#E6E6E6"
    readonly property color fieldIdleIconColor: "#D8D8D8"
    readonly property color fieldIconColor: dark ? "#D8D8D8" : "#000000"
    // The user card's avatar, a light grey disc in both themes.
    readonly property color avatarColor: "#E0E0E0"
    readonly property color avatarGlyphColor: "#757575"
    // Large display text such as the "Coming Soon" headline.
    readonly property color displayTextColor: dark ? "#B3FFFFFF" : "#8A000000"
    readonly property int headline3Size: 48

    // Light text is set in Roboto; the dark theme keeps the platform's default face.
    // Qt 6.4's qmllint looks for `font` on the core application object, which has none;
    // in a GUI program Qt.application is the Qt Quick one, which has it. (The directive
    // names no category: 6.4 calls this one "type", and 6.8 knows no such name.)
    readonly property string textFamily: dark ? Qt.application.font.family : "Roboto" // qmllint disable
    // Weights between two of Roboto's faces (Light, Regular, Medium, Bold, Black) are
    // drawn with the lighter one: 600 with Medium, 800 with Bold. Asked for by the face
    // they are drawn with, such texts share that face's font engines and glyph cache
    // rather than each weight having its own, and look the same. The dark theme's face
    // may have the weights in between (Segoe UI has Semibold), so it keeps them.
    readonly property int demiBoldWeight: dark ? Font.DemiBold : Font.Medium
    readonly property int extraBoldWeight: dark ? Font.ExtraBold : Font.Bold
    readonly property string iconFamily: "Material Icons"
    readonly property string monoFamily: "Ubuntu Mono"
}
