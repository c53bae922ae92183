import QtQuick
import QtTest
import Tessaro
import Tessaro.Effects

// The effects when their shader cannot be built: the content is drawn plain (the part
// behind a blurred panel as it is, no glow), and the window backdrop is told, so the
// window draws the theme's opaque background instead of an empty one.
Item {
    id: root
    width: 200
    height: 120

    // A hard edge from black to white at x = 50, which a blur softens.
    Item {
        id: scene
        anchors.fill: parent
        Rectangle { x: 0; width: 50; height: parent.height; color: "black" }
        Rectangle { x: 50; width: 150; height: parent.height; color: "white" }
    }

    Component {
        id: blurComponent
        PanelBlur {
            width: 100
            height: 60
            sourceItem: scene
            sourceRect: Qt.rect(0, 0, 100, 60)
        }
    }
    Component {
        id: glowComponent
        Item {
            readonly property alias glow: glow
            x: 120
            y: 70
            width: 30
            height: 30
            RoundedShadow {
                id: glow
                anchors.fill: parent
                blurRadius: 10
                spread: 1.5
                color: "red"
            }
            Rectangle {
                anchors.fill: parent
                color: "red"
            }
        }
    }

    // A lit disc as large as the serial card's, glowing in its own colour.
    Component {
        id: discComponent
        Item {
            readonly property alias glow: glow
            width: 80
            height: 80
            RoundedShadow {
                id: glow
                anchors.fill: parent
                radius: width / 2
                blurRadius: 10
                spread: 1.5
                color: "red"
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "red"
            }
        }
    }

    TestCase {
        name: "Effects"
        when: windowShown

        readonly property url missingShader: "qrc:/Tessaro/Effects/shaders/no-such.frag.qsb"

        function shaders_data() {
            return [
                { tag: "built", shader: "", fails: false },
                { tag: "failing", shader: missingShader, fails: true }
            ];
        }

        function test_blur_data() { return shaders_data(); }
        function test_blur(data) {
            const blur = createTemporaryObject(blurComponent, root);
            if (data.shader !== "")
                blur.fragmentShader = data.shader;
            tryCompare(blur, "failed", data.fails);
            waitForRendering(blur);
            const image = grabImage(root);
            const left = image.pixel(48, 30);
            const right = image.pixel(52, 30);
            if (data.fails) {
                // Plain: the edge stays hard.
                verify(Qt.colorEqual(left, "black"), "left of the edge: " + left);
                verify(Qt.colorEqual(right, "white"), "right of the edge: " + right);
                verify(WindowBackdrop.opaqueReason.indexOf("no-such.frag.qsb") >= 0, WindowBackdrop.opaqueReason);
                verify(!WindowBackdrop.available);
            } else {
                // Blurred: both sides of the edge turn grey.
                verify(left.r > 0.1 && right.r < 0.9, "left " + left + ", right " + right);
            }
        }

        // The glow reaches as far as its blur radius past the grown disc, whatever the
        // disc's size: strong just outside it, gone 20 pixels out.
        function test_glowReachesItsBlurRadius() {
            const owner = createTemporaryObject(discComponent, root, { x: 30, y: 20 });
            tryCompare(owner.glow, "failed", false);
            waitForRendering(owner);
            const image = grabImage(root);
            // Along the disc's horizontal middle, to the right of its edge at x = 110.
            const at = distance => image.pixel(110 + distance, 60);
            verify(at(2).g < 0.7, "2 px out: " + at(2));
            verify(at(8).g < 0.99, "8 px out: " + at(8));
            verify(at(20).g > 0.99, "20 px out: " + at(20));
            verify(at(40).g > 0.99, "40 px out: " + at(40));
        }

        function test_glow_data() { return shaders_data(); }
        function test_glow(data) {
            const owner = createTemporaryObject(glowComponent, root);
            if (data.shader !== "")
                owner.glow.fragmentShader = data.shader;
            tryCompare(owner.glow, "failed", data.fails);
            waitForRendering(owner);
            const image = grabImage(root);
            // The owner's square itself is drawn either way.
            verify(Qt.colorEqual(image.pixel(135, 85), "red"), "inside: " + image.pixel(135, 85));
            // Just outside it, over white: red glow, or white when there is none.
            const outside = image.pixel(135, 67);
            if (data.fails)
                verify(Qt.colorEqual(outside, "white"), "outside: " + outside);
            else
                verify(outside.g < 0.95, "outside: " + outside);
        }
    }
}
