import QtQuick
import QtTest
import Tessaro
import Tessaro.Run

// The row looks: a badge per step state, none on the status row, raised only while
// in progress, and the theme's colours.
Item {
    id: root
    width: 600
    height: 400

    TestCase {
        id: testCase
        name: "ProgressCard"
        when: windowShown
        width: 400
        height: 300

        Component {
            id: rowComponent
            ProgressCard {
                width: 350
                title: "Download Files"
                leading: Text {
                    objectName: "icon"
                    text: "\ue2c4"
                    font.family: Theme.iconFamily
                    font.pixelSize: 30
                }
            }
        }

        Component {
            id: squareComponent
            // A leading item that fills its box, under the badge's corner too.
            Rectangle {
                width: 35
                height: 35
                color: "#FF0000"
            }
        }

        function makeRow(properties) {
            return createTemporaryObject(rowComponent, root, properties);
        }

        function cleanup() {
            Theme.dark = false;
        }

        function test_stepBadge_data() {
            return [
                { tag: "done", state: ProgressCardState.Done, badge: "doneBadge" },
                { tag: "inProgress", state: ProgressCardState.InProgress, badge: "busyBadge" },
                { tag: "pending", state: ProgressCardState.Pending, badge: "waitingBadge" },
                { tag: "fail", state: ProgressCardState.Fail, badge: "failBadge" }
            ];
        }

        function test_stepBadge(data) {
            const row = makeRow({ stepState: data.state, isStep: true });
            const badge = findChild(row, "badge");
            verify(badge.item);
            compare(badge.item.objectName, data.badge);
            // On a disc of the card colour, inside the leading box at its bottom right corner.
            const disc = badge.item;
            const leadingBox = badge.parent;
            compare(leadingBox.width, 35);
            compare([disc.width, disc.height], [15, 15]);
            verify(Qt.colorEqual(disc.color, Theme.cardColor), "disc " + disc.color + ", card " + Theme.cardColor);
            const at = disc.mapToItem(leadingBox, 0, 0);
            compare([at.x + disc.width, at.y + disc.height], [leadingBox.width, leadingBox.height]);
        }

        // The badge lies over the leading item: inside its disc nothing of the item
        // shows, and the disc looks as it does on a row whose box holds nothing else.
        // (The busy badge turns, so two pictures of it never match.)
        function test_badgeCoversTheLeadingItem_data() {
            return [
                { tag: "done light", state: ProgressCardState.Done, dark: false },
                { tag: "pending light", state: ProgressCardState.Pending, dark: false },
                { tag: "fail light", state: ProgressCardState.Fail, dark: false },
                { tag: "done dark", state: ProgressCardState.Done, dark: true },
                { tag: "pending dark", state: ProgressCardState.Pending, dark: true },
                { tag: "fail dark", state: ProgressCardState.Fail, dark: true }
            ];
        }

        function test_badgeCoversTheLeadingItem(data) {
            Theme.dark = data.dark;
            const bare = makeRow({ stepState: data.state, leading: null });
            const covered = makeRow({ stepState: data.state, y: 100,
                                      leading: createTemporaryObject(squareComponent, root) });
            const badgeOf = row => findChild(row, "badge").item;
            // The badge stacks over the item it overlaps.
            const leading = covered.leading;
            verify(leading.parent === findChild(covered, "badge").parent);
            verify(findChild(covered, "badge").z > leading.z);
            waitForRendering(covered);

            const image = grabImage(root);
            const centre = row => badgeOf(row).mapToItem(root, 7.5, 7.5);
            const at = (row, dx, dy) => {
                const c = centre(row);
                return image.pixel(Math.round(c.x + dx), Math.round(c.y + dy));
            };
            // The square shows beside the badge ...
            verify(!Qt.colorEqual(at(covered, -12, -12), at(bare, -12, -12)), "the shadow shows beside the row: " + at(bare, -12, -12));
            // ... but not inside the disc (its rim, drawn smooth, is left out).
            for (let dy = -5; dy <= 5; ++dy) {
                for (let dx = -5; dx <= 5; ++dx) {
                    if (dx * dx + dy * dy > 25)
                        continue;
                    verify(Qt.colorEqual(at(covered, dx, dy), at(bare, dx, dy)),
                           "at " + dx + "," + dy + ": " + at(covered, dx, dy) + " against " + at(bare, dx, dy));
                }
            }
        }

        function test_busyBadgeDrawsAThickerStroke() {
            const row = makeRow({ stepState: ProgressCardState.InProgress, isStep: true });
            const ring = findChild(row, "busyRing");
            compare(ring.lineWidth, 3);
            compare([ring.width, ring.height], [15, 15]);
            // It turns.
            const before = ring.elapsed;
            tryVerify(() => ring.elapsed !== before);
        }

        function test_statusRowHasNoBadge_data() {
            return [{ tag: "pending", state: ProgressCardState.Pending }, { tag: "inProgress", state: ProgressCardState.InProgress }];
        }

        function test_statusRowHasNoBadge(data) {
            const row = makeRow({ title: "Complete", stepState: data.state, isStep: false });
            compare(findChild(row, "badge").item, null);
        }

        function test_look_data() {
            return [
                { tag: "inProgress step", state: ProgressCardState.InProgress, isStep: true, raised: true },
                { tag: "inProgress status row", state: ProgressCardState.InProgress, isStep: false, raised: true },
                { tag: "pending", state: ProgressCardState.Pending, isStep: true, raised: false },
                { tag: "pending status row", state: ProgressCardState.Pending, isStep: false, raised: false },
                { tag: "done", state: ProgressCardState.Done, isStep: true, raised: false },
                { tag: "fail", state: ProgressCardState.Fail, isStep: true, raised: false }
            ];
        }

        function test_look(data) {
            const row = makeRow({ stepState: data.state, isStep: data.isStep });
            const box = findChild(row, "box");
            compare(row.raised, data.raised);
            compare(findChild(row, "shadow").visible, data.raised);
            // The shape behind it is built only for a row that has risen.
            const shape = findChild(row, "shadowShape");
            compare(shape !== null, data.raised);
            if (data.raised)
                compare(shape.radius, box.radius);
            verify(Qt.colorEqual(box.color, data.raised ? Theme.opaqueCardColor : Theme.flatRowColor),
                   "box " + box.color + (data.raised ? ", raised card " + Theme.opaqueCardColor : ", flat row " + Theme.flatRowColor));
            compare(box.radius, 5);
            compare(box.height, 65);
        }

        function test_raisingIsAnimated() {
            const row = makeRow({ stepState: ProgressCardState.Pending });
            const box = findChild(row, "box");
            const shadow = findChild(row, "shadow");
            compare(shadow.opacity, 0);
            row.stepState = ProgressCardState.InProgress;
            // The shadow rises with the background, not at once.
            verify(!Qt.colorEqual(box.color, Theme.opaqueCardColor), "box " + box.color + " is the raised card's colour");
            verify(shadow.opacity < 1, "shadow opacity " + shadow.opacity);
            tryVerify(() => Qt.colorEqual(box.color, Theme.opaqueCardColor), 1000);
            tryCompare(shadow, "opacity", 1);
            row.stepState = ProgressCardState.Done;
            verify(shadow.opacity > 0, "shadow opacity " + shadow.opacity);
            verify(shadow.visible);
            tryVerify(() => Qt.colorEqual(box.color, Theme.flatRowColor), 1000);
            tryCompare(shadow, "visible", false);
        }

        function test_themeColours() {
            const row = makeRow({ stepState: ProgressCardState.Pending });
            const box = findChild(row, "box");
            const badge = findChild(row, "badge").item;
            verify(Qt.colorEqual(box.color, "#F0F0F0"));
            verify(Qt.colorEqual(badge.glyphColor, "#4E4E4E"));
            Theme.dark = true;
            tryVerify(() => Qt.colorEqual(box.color, "#2E2E2E"), 1000);
            verify(Qt.colorEqual(badge.glyphColor, "#F0F0F0"));
        }

        function test_percentShowsOnlyWhileTheStepRuns_data() {
            return [
                { tag: "running, with a figure", state: ProgressCardState.InProgress, isStep: true, percent: 42, shown: true },
                { tag: "running, without one", state: ProgressCardState.InProgress, isStep: true, percent: -1, shown: false },
                { tag: "done", state: ProgressCardState.Done, isStep: true, percent: 100, shown: false },
                { tag: "pending", state: ProgressCardState.Pending, isStep: true, percent: 42, shown: false },
                { tag: "failed", state: ProgressCardState.Fail, isStep: true, percent: 42, shown: false },
                { tag: "status row", state: ProgressCardState.InProgress, isStep: false, percent: 42, shown: false }
            ];
        }

        function test_percentShowsOnlyWhileTheStepRuns(data) {
            const row = makeRow({ stepState: data.state, isStep: data.isStep, percent: data.percent });
            const percent = findChild(row, "percent");
            compare(percent.visible, data.shown);
            if (!data.shown)
                return;
            compare(percent.text, "42 %");
            // In the title's colour and face, smaller, at the content's right end.
            const title = findChild(row, "title");
            verify(Qt.colorEqual(percent.color, title.color), "figure " + percent.color + ", title " + title.color);
            compare(percent.font.family, title.font.family);
            verify(percent.font.pixelSize < title.font.pixelSize,
                   "figure " + percent.font.pixelSize + " px, title " + title.font.pixelSize + " px");
            const box = findChild(row, "box");
            const right = percent.mapToItem(box, percent.width, 0).x;
            fuzzyCompare(right, box.width - 15, 1);
            fuzzyCompare(percent.mapToItem(box, 0, percent.height / 2).y, box.height / 2, 1);
        }

        // The figure coming, changing and going moves nothing else in the row.
        function test_percentMovesNothingElse_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }];
        }

        function test_percentMovesNothingElse(data) {
            Theme.dark = data.dark;
            const row = makeRow({ stepState: ProgressCardState.InProgress, isStep: true, percent: -1 });
            const title = findChild(row, "title");
            const badge = findChild(row, "badge");
            const icon = findChild(row, "icon");
            const box = findChild(row, "box");
            const places = () => [row.height, box.height, title.mapToItem(row, 0, 0).x, title.mapToItem(row, 0, 0).y,
                                  badge.mapToItem(row, 0, 0).x, badge.mapToItem(row, 0, 0).y,
                                  icon.mapToItem(row, 0, 0).x, icon.mapToItem(row, 0, 0).y];
            const layout = title.parent;
            waitForItemPolished(layout);
            const before = places();
            for (const figure of [0, 9, 42, 100, -1]) {
                row.percent = figure;
                waitForItemPolished(layout);
                compare(places(), before, "at " + figure);
            }
        }

        function test_leadingSitsInItsBox() {
            const row = makeRow({ stepState: ProgressCardState.Done });
            const icon = findChild(row, "icon");
            verify(icon.parent !== row);
            compare(icon.parent.width, 35);
            const centre = icon.mapToItem(row, icon.width / 2, icon.height / 2);
            fuzzyCompare(centre.x, 15 + 35 / 2, 1);
            fuzzyCompare(centre.y, row.height / 2, 1);
        }
    }
}
