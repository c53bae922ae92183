import QtQuick
import QtQuick.Controls
import QtTest
import Tessaro
import Tessaro.Serial

Item {
    id: root
    width: 970
    height: 240

    Component {
        id: cardComponent
        SerialCard {
            width: root.width
        }
    }

    // As in the window, whose face the card's text takes: the theme's.
    Component {
        id: themedCardComponent
        Control {
            id: themed
            font.family: Theme.textFamily
            SerialCard {
                width: themed.width
                title: "Flash"
            }
        }
    }

    TestCase {
        name: "SerialCard"
        when: windowShown

        function init() {
            Theme.dark = false
            Store.serialProvider.portName = ""
            testPorts.offerAdapters([])
        }

        function makeCard(title) {
            const card = createTemporaryObject(cardComponent, root, { title: title })
            verify(card)
            return card
        }

        function part(card, name) {
            return findChild(card, name)
        }

        function checkUnconnectedLook(card) {
            compare(part(card, "heading").text, "No Port Selected")
            compare(part(card, "statusFill").color, Qt.rgba(0, 0, 0, 0))
            compare(part(card, "statusGlyph").opacity, 0.5)
            verify(Qt.colorEqual(part(card, "statusGlyph").color, Theme.iconColor))
            verify(!part(card, "statusGlow").visible)
            verify(part(card, "refreshButton").visible)
            verify(!part(card, "disconnectButton").visible)
            tryVerify(() => part(card, "readyText") === null)
            compare(part(card, "vendorIdLine").value, "None")
            compare(part(card, "portNameLine").value, "None")
        }

        function test_noDevices() {
            const card = makeCard("Flash")
            checkUnconnectedLook(card)
            compare(part(card, "noDevices").text, "No Devices Detected")
            compare(part(card, "noDevices").font.pixelSize, 20)
            tryVerify(() => part(card, "portCombo") === null)
            verify(!part(card, "serialError").visible)
            compare(part(card, "refreshButton").Accessible.name, "Refresh ports")
        }

        function spokenText(item) {
            return findChild(item, "spoken").Accessible.name
        }

        // No port: the line says why, shown without hovering and heard with the card.
        function test_diagnosisSaysWhyNoPortIsOffered() {
            const card = makeCard("Flash")
            const line = part(card, "diagnosis")
            verify(line.visible)
            compare(line.text, "No USB serial adapter is attached: check the cable (a charge-only cable carries "
                    + "no data) and the USB port")
            compare(spokenText(line), line.text)
            testPorts.strandAdapter()
            mouseClick(part(card, "refreshButton"))
            compare(line.text, "USB Serial (1a86:7523, USB 1-2) is attached but no driver took it: load the ch341 "
                    + "module (sudo modprobe ch341)")
            testPorts.offerAdapters([["/dev/ttyUSB0", "Serial A"]])
            mouseClick(part(card, "refreshButton"))
            verify(!line.visible)
        }

        function positionsIn(card, names) {
            return names.map(name => {
                const item = part(card, name)
                const point = item.mapToItem(card, 0, 0)
                return name + "@" + point.x + "," + point.y + " " + item.width + "x" + item.height
            })
        }

        // The line sits below what the card places and moves none of it: the card grows
        // by the line instead.
        function test_diagnosisMovesNothingTheCardPlaces() {
            testPorts.offerAdapters([["/dev/ttyUSB0", "Serial A"], ["/dev/ttyUSB1", "Serial B"]])
            testPorts.denyAccess("/dev/ttyUSB0", "This user may not open /dev/ttyUSB0: join the group dialout")
            const card = makeCard("Flash")
            const placed = ["statusDisc", "heading", "disconnectButton", "vendorIdLine", "portNameLine"]
            Store.serialProvider.portName = "/dev/ttyUSB1"
            tryVerify(() => part(card, "readyText") !== null)
            const line = part(card, "diagnosis")
            verify(!line.visible)
            const without = positionsIn(card, placed).concat(positionsIn(card, ["readyText"]))
            const heightWithout = card.height

            Store.serialProvider.portName = "/dev/ttyUSB0"
            verify(line.visible)
            compare(line.text, "This user may not open /dev/ttyUSB0: join the group dialout")
            compare(positionsIn(card, placed).concat(positionsIn(card, ["readyText"])), without)
            verify(card.height >= heightWithout + line.implicitHeight)
            const disc = part(card, "statusDisc")
            verify(line.mapToItem(card, 0, 0).y >= disc.mapToItem(card, 0, 0).y + disc.height)
            verify(line.mapToItem(card, 0, 0).y + line.height <= card.height)
        }

        // A list longer than the window scrolls: every entry that the wheel brings on
        // screen reaches a screen reader.
        function test_everyEntryOnScreenIsHeard() {
            const adapters = []
            for (let i = 0; i < 30; ++i)
                adapters.push(["/dev/ttyUSB" + i, "Serial " + i])
            testPorts.offerAdapters(adapters)
            const card = makeCard("Flash")
            const combo = part(card, "portCombo")
            combo.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryVerify(() => combo.popup.opened)
            const list = combo.popup.contentItem
            verify(list.contentHeight > 2 * list.height, "the list scrolls")
            for (let i = 0; i < 4; ++i) {
                mouseWheel(list, list.width / 2, list.height / 2, 0, -120)
                wait(20)
            }
            let lastY = NaN
            tryVerify(() => {
                const still = !list.moving && list.contentY === lastY
                lastY = list.contentY
                return still
            }, 5000, "the list came to rest")
            verify(list.contentY > 0, "the wheel scrolled the list")

            const shown = []
            const entries = list.contentItem.children
            for (let i = 0; i < entries.length; ++i) {
                const entry = entries[i]
                if (entry.description !== undefined && entry.visible && entry.y + entry.height > list.contentY
                        && entry.y < list.contentY + list.height)
                    shown.push(entry)
            }
            verify(shown.length > 1, "entries are shown: " + shown.length)
            const heard = screenReader.heardRows(list)
            const unheard = shown.filter(entry => heard.indexOf(entry) < 0).map(entry => entry.description)
            compare(unheard.join(" | "), "", "shown but not heard; heard: "
                    + heard.map(entry => entry.description === undefined ? "(not an entry)" : entry.description).join(" | "))
            keyClick(Qt.Key_Escape)
        }

        function test_portsAreOfferedByDescription() {
            testPorts.offerAdapters([["/dev/ttyUSB1", "Serial B"], ["/dev/ttyUSB0", "Serial A"]])
            const card = makeCard("Flash")
            checkUnconnectedLook(card)
            const combo = part(card, "portCombo")
            verify(combo)
            compare(combo.count, 2)
            compare(combo.textAt(0), "Serial B")
            compare(combo.valueAt(0), "/dev/ttyUSB1")
            compare(combo.textAt(1), "Serial A")
            compare(combo.currentIndex, -1)
            compare(combo.displayText, "")
            compare(combo.Accessible.name, "Serial port")
            tryVerify(() => part(card, "noDevices") === null)
        }

        function test_choosingWithTheKeyboardConnects() {
            testPorts.offerAdapters([["/dev/ttyUSB0", "Serial A"], ["/dev/ttyUSB1", "Serial B"]])
            const card = makeCard("Flash")
            const combo = part(card, "portCombo")
            combo.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => combo.popup.opened)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)

            compare(Store.serialProvider.portName, "/dev/ttyUSB1")
            compare(part(card, "heading").text, "Connected to Device")
            compare(part(card, "heading").font.pixelSize, 35)
            compare(part(card, "heading").font.weight, 700)
            compare(part(card, "readyText").text, "Ready to Flash")
            compare(part(card, "readyText").font.pixelSize, 22)
            // Semibold where the theme's face has it; Roboto draws 600 with its Medium face.
            compare(part(card, "readyText").font.weight, Theme.dark ? Font.DemiBold : Font.Medium)
            verify(Qt.colorEqual(part(card, "statusFill").color, Theme.green))
            verify(Qt.colorEqual(part(card, "statusGlyph").color, "white"))
            compare(part(card, "statusGlyph").opacity, 1)
            verify(part(card, "statusGlow").visible)
            compare(part(card, "statusGlow").blurRadius, 10)
            compare(part(card, "statusGlow").spread, 1.5)
            verify(!part(card, "refreshButton").visible)
            tryVerify(() => part(card, "portCombo") === null)
            const disconnect = part(card, "disconnectButton")
            verify(disconnect.visible)
            compare(disconnect.ToolTip.text, "Disconnect")
            compare(disconnect.Accessible.name, "Disconnect")
            compare(part(card, "vendorIdLine").value, "6790")
            compare(part(card, "portNameLine").value, "/dev/ttyUSB1")
        }

        // The heading fits a narrow card by a smaller size, down to 26; only below that
        // is it cut short. The dark theme's face is the wider one.
        function test_headingFitsItsWidth_data() {
            return [
                { tag: "wide", width: 970, truncated: false, size: 35 },
                { tag: "menu expanded at the smallest window", width: 688, truncated: false },
                { tag: "narrow", width: 620, truncated: false },
                { tag: "too narrow", width: 380, truncated: true, size: 26 }
            ];
        }

        function test_headingFitsItsWidth(data) {
            Theme.dark = true
            testPorts.offerAdapters([["/dev/ttyUSB0", "Serial A"]])
            Store.serialProvider.portName = "/dev/ttyUSB0"
            const card = createTemporaryObject(themedCardComponent, root, { width: data.width })
            const heading = part(card, "heading")
            compare(heading.text, "Connected to Device")
            compare(heading.truncated, data.truncated)
            verify(heading.contentWidth <= heading.width + 1, "the heading stays inside its width")
            if (data.size !== undefined)
                compare(heading.fontInfo.pixelSize, data.size)
            else
                verify(heading.fontInfo.pixelSize >= 26 && heading.fontInfo.pixelSize <= 35)
        }

        // The card lists the ports when it is made, and then only when asked: each
        // listing opens every USB port on Windows.
        function test_theCardDoesNotListByItself() {
            testPorts.offerAdapters([["/dev/ttyUSB0", "Serial A"]])
            makeCard("Flash")
            const listsBefore = testPorts.calls().filter(call => call === "list").length
            wait(3000)
            compare(testPorts.calls().filter(call => call === "list").length, listsBefore,
                    "no listing in 3 s without a user's asking")
        }

        // As high in both themes, whatever their faces, so that the action card below
        // it is too, and a run scrolls its progress list alike in either.
        function test_sameHeightInBothThemes_data() {
            return [
                { tag: "no port", adapters: [], port: "" },
                { tag: "ports offered", adapters: [["/dev/ttyUSB0", "Serial A"]], port: "" },
                { tag: "connected", adapters: [["/dev/ttyUSB0", "Serial A"]], port: "/dev/ttyUSB0" }
            ];
        }

        function test_sameHeightInBothThemes(data) {
            testPorts.offerAdapters(data.adapters)
            Store.serialProvider.portName = data.port
            const heights = []
            for (const dark of [false, true]) {
                Theme.dark = dark
                const card = createTemporaryObject(themedCardComponent, root, { width: 700 })
                // The line that says why no port shows wraps where its face makes it
                // wrap; each of its lines is as high in both themes, and the rest of the
                // card is too.
                const diagnosis = part(card, "diagnosis")
                let lines = 0
                if (diagnosis.visible) {
                    lines = diagnosis.lineCount
                    compare(diagnosis.height, 20 * lines, "each line of the diagnosis is 20 px high")
                }
                heights.push(card.children[0].height - 20 * lines)
                card.destroy()
            }
            compare(heights[1], heights[0], "the card without its diagnosis lines, dark against light")
        }

        function test_titleChangeKeepsTheCard() {
            testPorts.offerAdapters([["/dev/ttyUSB0", "Serial A"]])
            const card = makeCard("Flash")
            const listsBefore = testPorts.calls().filter(call => call === "list").length
            Store.serialProvider.portName = "/dev/ttyUSB0"
            compare(part(card, "readyText").text, "Ready to Flash")
            card.title = "Reset"
            compare(part(card, "readyText").text, "Ready to Reset")
            compare(part(card, "heading").text, "Connected to Device")
            compare(testPorts.calls().filter(call => call === "list").length, listsBefore)

            // Unplugged while chosen: the next page shows the port without its vendor id.
            compare(part(card, "vendorIdLine").value, "6790")
            testPorts.offerAdapters([])
            card.title = "Flash"
            compare(part(card, "vendorIdLine").value, "null")
            compare(part(card, "portNameLine").value, "/dev/ttyUSB0")
            compare(part(card, "heading").text, "Connected to Device")
        }

        function test_disconnectReturnsToTheFreshList() {
            testPorts.offerAdapters([["/dev/ttyUSB0", "Serial A"]])
            const card = makeCard("Reset")
            Store.serialProvider.portName = "/dev/ttyUSB0"
            testPorts.offerAdapters([["/dev/ttyUSB0", "Serial A"], ["/dev/ttyUSB2", "Serial C"]])
            const disconnect = part(card, "disconnectButton")
            disconnect.forceActiveFocus()
            keyClick(Qt.Key_Space)

            compare(Store.serialProvider.portName, "")
            checkUnconnectedLook(card)
            compare(part(card, "portCombo").count, 2)
        }

        function test_refreshOffersANewAdapter() {
            const card = makeCard("Flash")
            verify(part(card, "noDevices"))
            testPorts.offerAdapters([["/dev/ttyUSB0", "Serial A"]])
            const refresh = part(card, "refreshButton")
            refresh.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => part(card, "noDevices") === null, 5000,
                      "refresh did not replace \"No Devices Detected\" with the new adapter")
            compare(part(card, "portCombo").count, 1)
            compare(Store.serialProvider.portName, "")
        }

        function test_tabReachesComboThenRefresh() {
            testPorts.offerAdapters([["/dev/ttyUSB0", "Serial A"]])
            const card = makeCard("Flash")
            const combo = part(card, "portCombo")
            combo.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(part(card, "refreshButton").activeFocus)
        }

        function test_libraryErrorIsShownAndPrinted() {
            testPorts.offerAdapters([["/dev/ttyUSB0", "Serial A"]])
            testPorts.failListing("Permission denied", 13)
            const card = makeCard("Flash")
            const error = part(card, "serialError")
            verify(error.visible)
            compare(error.text, "Serial error: Permission denied (code 13)")
            verify(Qt.colorEqual(error.color, Theme.errorColor))
            // A screen reader hears it as an alert.
            const spoken = findChild(error, "spoken")
            compare(spoken.Accessible.name, "Serial error: Permission denied (code 13)")
            compare(spoken.Accessible.role, Accessible.AlertMessage)
            compare(part(card, "noDevices").text, "No Devices Detected")
            verify(testPorts.printedLines().indexOf("Serial error: Permission denied (code 13)") >= 0)

            testPorts.offerAdapters([["/dev/ttyUSB0", "Serial A"]])
            part(card, "refreshButton").clicked()
            verify(!error.visible)
            compare(part(card, "portCombo").count, 1)
        }
    }
}
