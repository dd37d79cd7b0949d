import QtQuick 2.15
import QtTest 1.2
import "../support/Pixels.js" as Pixels

// The control views drawn for real under Xvfb: the fader's knob where its gain puts it, its scale's
// lines and labels where the marks lie, the rotary's pointer at its angle, and the source selector's
// border in the current source's colour.
Rectangle {
    id: root

    width: 400
    height: 400
    color: "white"

    TestCase {
        name: "ControlsRender"
        when: windowShown

        function make(type, attributes) {
            var widgets = _application.load('<Layout><Widget id="1" type="' + type + '" ' + attributes + '/></Layout>');
            compare(widgets.length, 1);
            var component = Qt.createComponent(_application.viewUrl(type));
            compare(component.status, Component.Ready, component.errorString());
            var view = createTemporaryObject(component, root, { runner: true, cppWidget: widgets[0] });
            verify(view !== null);
            return view;
        }

        // The knob's dark body a fifth of the way down it; the page shows through the track elsewhere.
        function test_faderKnob() {
            var view = make("zunet_fader", 'x="0.1" y="0.1" width="0.1" height="0.6" showFaderScale="off"');
            compare([view.x, view.y, view.width, view.height], [40, 40, 40, 240]);
            var knobLength = 0.17 * 240;
            var travel = 240 - knobLength;
            var bodyY = 40 + 0.2 * knobLength;
            view.cppWidget.value = 1;
            waitForRendering(view);
            var image = grabImage(root);
            Pixels.expect(this, image, 45, bodyY, "#404040", 8, "knob at the top");
            Pixels.expect(this, image, 45, bodyY + travel, "white", 8, "nothing at the bottom");
            view.cppWidget.value = 0;
            waitForRendering(view);
            image = grabImage(root);
            Pixels.expect(this, image, 45, bodyY, "white", 8, "nothing at the top");
            Pixels.expect(this, image, 45, bodyY + travel, "#404040", 8, "knob at the bottom");
        }

        function test_faderScale_data() {
            return [
                { tag: "upright", attributes: 'x="0.1" y="0.05" width="0.1" height="0.9"', horizontal: false },
                { tag: "on its side", attributes: 'x="0.05" y="0.1" width="0.9" height="0.1" orientation="horizontal"',
                  horizontal: true },
            ];
        }

        // Each mark's line across the track in the text colour where the knob's centre stands at the
        // mark, its label beside the track (below it on its side) centred on the line, and the page
        // left white beside the track between the labels.
        function test_faderScale(data) {
            var view = make("zunet_fader", data.attributes + ' audioTaper="off" minGain="-40" maxGain="6" textColour="#0000ff"');
            compare([view.width, view.height], data.horizontal ? [360, 40] : [40, 360]);
            // The knob at the quiet end, clear of the marks checked.
            view.cppWidget.value = 0;
            waitForRendering(view);
            var image = grabImage(root);
            var origin = view.mapToItem(root, 0, 0);
            var travel = 360 - 0.17 * 360;
            var pixelSize = Math.round(0.03 * 360);
            var list = view.cppWidget.faderScaleList;
            verify(list.count >= 4);
            var beside = [];
            for (var i = 0; i < list.count; ++i) {
                var mark = list.get(i);
                var along = travel * (1 - mark.ratio) + 0.17 * 360 / 2;
                if (along > travel)
                    continue;
                beside.push(along);
                if (data.horizontal) {
                    var x = origin.x + 360 - along;
                    Pixels.expect(this, image, x, origin.y + 20, "#0000ff", 24, "line of " + mark.label);
                    verify(Pixels.countOther(image, x - pixelSize, origin.y + 40, 2 * pixelSize, 2 * pixelSize, "white", 60) > 3,
                           "label of " + mark.label + " below the track");
                } else {
                    var y = origin.y + along;
                    Pixels.expect(this, image, origin.x + 20, y, "#0000ff", 24, "line of " + mark.label);
                    verify(Pixels.countOther(image, origin.x + 40, y - pixelSize / 2, 2 * pixelSize, pixelSize, "white", 60) > 3,
                           "label of " + mark.label + " right of the track");
                }
            }
            verify(beside.length >= 3);
            // Halfway between two marks' lines, beside the track, the page shows: the labels are
            // centred on their lines.
            var between = (beside[0] + beside[1]) / 2;
            if (data.horizontal)
                compare(Pixels.countOther(image, origin.x + 360 - between - 1, origin.y + 40, 3, 2 * pixelSize, "white", 60), 0);
            else
                compare(Pixels.countOther(image, origin.x + 40, origin.y + between - 1, 2 * pixelSize, 3, "white", 60), 0);
        }

        function isPointer(p) {
            return p.g > 180 && p.r < 150 && p.b < 230;
        }

        // Centred, the pointer stands straight up; fully anticlockwise it points down and to the left.
        function test_rotaryPointer() {
            var view = make("zunet_rotary", 'x="0.25" y="0.25" width="0.25" height="0.25"');
            compare([view.width, view.height], [100, 100]);
            view.cppWidget.value = 0.5;
            waitForRendering(view);
            var image = grabImage(root);
            verify(isPointer(Pixels.at(image, 150, 130)), Pixels.text(Pixels.at(image, 150, 130)));
            view.cppWidget.value = 0;
            waitForRendering(view);
            image = grabImage(root);
            Pixels.expect(this, image, 150, 130, "#404040", 8, "the dial where the pointer was");
            var down = Pixels.at(image, 150 - 14.14, 150 + 14.14);
            verify(isPointer(down), Pixels.text(down));
        }

        // The combo box's frame takes the current source's colour.
        function test_selectorColour() {
            var view = make("zunet_source_sel", 'x="0" y="0" width="1" height="0.2" controlType="combobox"');
            _unit.answer(view.cppWidget, 4);
            _unit.sources(view.cppWidget, ["TV", "CD"], [4, 6]);
            _unit.current(view.cppWidget, 1);
            var frame = findChild(view, "currentSource");
            compare(findChild(view, "currentSourceName").text, "CD");
            waitForRendering(view);
            var edge = frame.mapToItem(root, 1, frame.height / 2);
            Pixels.expect(this, grabImage(root), edge.x, edge.y, "cyan", 8, "current source's colour");
            _unit.current(view.cppWidget, 0);
            waitForRendering(view);
            Pixels.expect(this, grabImage(root), edge.x, edge.y, "blue", 8, "the other source's colour");
        }
    }
}
