import QtQuick
import QtQuick.Controls
import Tessaro

// Placeholder until the action card lands.
Pane {
    property string label
    property StepList actions
    property CommandLog commandProvider
}
