import QtQuick
import Tessaro

// A shader effect that, when its shader cannot be loaded or built, draws nothing
// instead of a blank or black patch, and tells the window backdrop, which then draws
// the theme's opaque background: the effect's owner draws its content plain.
ShaderEffect {
    id: effect

    readonly property bool failed: status === ShaderEffect.Error

    function reportFailure() {
        WindowBackdrop.drawingFailed("the shader " + fragmentShader + " did not build: " + log);
    }

    visible: !failed
    onFailedChanged: {
        if (failed)
            reportFailure();
    }
    Component.onCompleted: {
        if (failed)
            reportFailure();
    }
}
