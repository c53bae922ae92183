import QtQuick
import Tessaro

// One glyph of the icon font; the user sets the glyph (`text`), its size and colour.
Text {
    font.family: Theme.iconFamily
}
