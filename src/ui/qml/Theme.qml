pragma Singleton
import QtQuick
import Tessaro

// The program's two colour themes. `dark` follows the system's light or dark setting
// while the program runs.
QtObject {
    property bool dark: SystemColorScheme.dark

    readonly property color primary: "#00ADE2"
    // Cards are translucent so that the window backdrop shows through faintly.
    readonly property color cardColor: dark ? Qt.rgba(0x42 / 255, 0x42 / 255, 0x42 / 255, 150 / 255)
                                            : Qt.rgba(1, 1, 1, 180 / 255)
    readonly property color opaqueCardColor: dark ? "#424242" : "#FFFFFF"
    readonly property color windowColor: dark ? "#303030" : "#FAFAFA"
    readonly property color iconColor: dark ? "#FFFFFF" : "#8A000000"
    readonly property color disabledColor: dark ? "#62FFFFFF" : "#61000000"
    // The selected menu entry's fill: the disabled colour at 10 % opacity.
    readonly property color selectionFill: Qt.rgba(disabledColor.r, disabledColor.g, disabledColor.b, 0.1)
    readonly property color errorColor: dark ? "#CF6679" : "#D32F2F"
    readonly property color shadowColor: "#000000"
    readonly property color bodyTextColor: dark ? "#FFFFFF" : "#DD000000"
    // Step rows and their titles.
    readonly property color stepTextColor: dark ? "#F0F0F0" : "#4E4E4E"
    readonly property color flatRowColor: dark ? "#2E2E2E" : "#F0F0F0"
    // Marks a selected port and a successful run.
    readonly property color green: "#00B633"
    readonly property color standardGreen: "#4CAF50"
    // Material yellow, shade 800.
    readonly property color darkYellow: "#F9A825"
    // Large display text such as the "Coming Soon" headline.
    readonly property color displayTextColor: dark ? "#B3FFFFFF" : "#8A000000"
    readonly property int headline3Size: 48

    // Light text is set in Roboto; the dark theme keeps the platform's default face.
    readonly property string textFamily: dark ? Qt.application.font.family : "Roboto"
    readonly property string iconFamily: "Material Icons"
    readonly property string monoFamily: "Ubuntu Mono"
}
