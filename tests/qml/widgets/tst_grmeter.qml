import QtQuick 2.15
import QtTest 1.2
import ZUQml 1.0

// The gain-reduction meter's view: its cover from the widget's level, its scale marks and caption,
// upright and turned, its colours by the processor's state, and a widget deleted before its view. A small stand-in widget sets what the unit would.
Item {
    id: root

    width: 400
    height: 400

    Component {
        id: fakeWidget

        QtObject {
            property string type: "zunet_grmeter"
            property real xFraction: 0.25
            property real yFraction: 0.25
            property real widthFraction: 0.1
            property real heightFraction: 0.5
            property real z: 0
            property real pixelAspect: -1
            property bool isVisible: true
            property bool disabled: false
            property bool isOn: true
            property real value: 18
            property string imageIdentifier: "_basic"
            property real meterRadius: 0.2
            property string textFont: "lato"
            property bool showMeterScale: true
            property string textColour: "#000000"
            property string orientation: "vertical"
            property string text: "Vox"
            signal imageChanged
        }
    }

    function view(widget) {
        var component = Qt.createComponent(_application.viewUrl("zunet_grmeter"));
        testCase.compare(component.status, Component.Ready, component.errorString());
        return testCase.createTemporaryObject(component, root, { cppWidget: widget, runner: true });
    }

    function child(item, name) {
        if (item.objectName === name)
            return item;
        for (var i = 0; i < item.children.length; ++i) {
            var found = child(item.children[i], name);
            if (found)
                return found;
        }
        return null;
    }

    TestCase {
        id: testCase

        name: "GRMeterView"
        when: windowShown

        // The cover from the level: all of the bar at no reduction (18), none at 25 dB (-7), in
        // proportion between; levels beyond stay within the bar.
        function test_cover_data() {
            return [
                { tag: "no reduction", value: 18, share: 1 },
                { tag: "10 dB", value: 8, share: 0.6 },
                { tag: "20 dB", value: -2, share: 0.2 },
                { tag: "full scale", value: -7, share: 0 },
                { tag: "beyond", value: -30, share: 0 },
                { tag: "above none", value: 25, share: 1 }
            ];
        }

        function test_cover(data) {
            var widget = createTemporaryObject(fakeWidget, root, { value: data.value });
            var meter = view(widget);
            var cover = child(meter, "cover");
            verify(cover);
            compare(cover.invertY, true);
            compare(cover.minDb, -18 * 256);
            compare(cover.maxDb, 7 * 256);
            compare(cover.currentDb, Math.round(-256 * data.value));
            compare(cover.height, 200);
            fuzzyCompare(cover.clipHeight, data.share * 200, 0.01);
            // The level moves the cover.
            widget.value = 8;
            fuzzyCompare(cover.clipHeight, 120, 0.01);
        }

        // Marks at 10 and 20 dB of reduction: upright down from the top, turned in from the right.
        function test_scale_data() {
            return [
                { tag: "upright", orientation: "vertical", w: 0.1, h: 0.5 },
                { tag: "turned", orientation: "horizontal", w: 0.5, h: 0.1 }
            ];
        }

        function test_scale(data) {
            var widget = createTemporaryObject(fakeWidget, root,
                                               { orientation: data.orientation, widthFraction: data.w, heightFraction: data.h });
            var meter = view(widget);
            var scale = child(meter, "scale");
            verify(scale.visible);
            compare(scale.count, 2);
            compare([scale.labelText(0), scale.labelText(1)], ["10", "20"]);
            var ten = scale.lineRect(0);
            var twenty = scale.lineRect(1);
            fuzzyCompare(scale.drawnPixelSize, 0.05 * 200, 0.5);
            if (data.orientation === "vertical") {
                compare(meter.orientationRotation, 0);
                fuzzyCompare(scale.y + ten.y, 0.4 * 200, 0.01);
                fuzzyCompare(scale.y + twenty.y, 0.8 * 200, 0.01);
                compare([ten.width, ten.height], [40, 1]);
                // Right of the bar, 2 px off, centred on the line.
                var label = scale.labelRect(0);
                compare(label.x, 42);
                fuzzyCompare(label.y + label.height / 2, ten.y, 0.01);
            } else {
                compare(meter.orientationRotation, 90);
                fuzzyCompare(scale.x + ten.x, 0.6 * 200, 0.01);
                fuzzyCompare(scale.x + twenty.x, 0.2 * 200, 0.01);
                compare([ten.width, ten.height], [1, 40]);
                // Below the bar, 2 px off, centred on the line.
                var below = scale.labelRect(0);
                compare(below.y, 42);
                fuzzyCompare(below.x + below.width / 2, ten.x, 0.01);
            }
            verify(!scale.labelTurned(0));
            widget.showMeterScale = false;
            verify(!scale.visible);
            compare(scale.count, 0);
        }

        // Turned, the bar lies on its side across the content, its quiet end on the left.
        function test_direction() {
            var widget = createTemporaryObject(fakeWidget, root, { orientation: "horizontal", widthFraction: 0.5, heightFraction: 0.1 });
            var meter = view(widget);
            var bar = child(meter, "bar");
            compare(bar.rotation, 90);
            compare([bar.width, bar.height], [40, 200]);
            compare(bar.x, 200);
            var corner = bar.mapToItem(meter, 0, bar.height);
            fuzzyCompare(corner.x, 0, 0.01);
            fuzzyCompare(corner.y, 0, 0.01);
            var far = bar.mapToItem(meter, bar.width, 0);
            fuzzyCompare(far.x, 200, 0.01);
            fuzzyCompare(far.y, 40, 0.01);
        }

        function test_stateColours() {
            var widget = createTemporaryObject(fakeWidget, root, {});
            var meter = view(widget);
            var plain = child(meter, "plainBar");
            verify(plain.visible);
            verify(Qt.colorEqual(plain.color, "red"));
            widget.isOn = false;
            verify(Qt.colorEqual(plain.color, "grey"));
            fuzzyCompare(plain.radius, 40 * 0.2, 0.001);
            compare(child(meter, "cover").radius, plain.radius);
            compare(child(meter, "caption").text, "Vox");
        }

        // The real widget of each family: offline its level is 0, a reduction of 18 dB.
        function test_realWidget_data() {
            return [{ tag: "first family", type: "zunet_grmeter" }, { tag: "second family", type: "vsp_zunet_grmeter" }];
        }

        function test_realWidget(data) {
            var widgets = _application.load('<Layout><Widget id="7" type="' + data.type + '" x="0.25" y="0.25"'
                                            + ' width="0.1" height="0.5" textLabel="Gate 3" showMeterScale="off"/></Layout>');
            compare(widgets.length, 1);
            var meter = view(widgets[0]);
            var cover = child(meter, "cover");
            compare(cover.widget, widgets[0]);
            fuzzyCompare(cover.clipHeight, 200 * (1 - 18 / 25), 0.01);
            verify(!child(meter, "scale").visible);
            compare(child(meter, "scale").count, 0);
            compare(child(meter, "caption").text, "Gate 3");
            wait(50);
        }

        // Deleted before its view, as a configuration reset does: the cover lets go of it.
        function test_widgetDeletedFirst() {
            _application.addLayout(0, false, 1, '<Widget id="8" type="vsp_zunet_grmeter" x="0" y="0" width="0.1" height="0.5"/>');
            var widget = _application.findWidget(0, 8);
            verify(widget);
            var meter = view(widget);
            var cover = child(meter, "cover");
            compare(cover.widget, widget);
            _application.clearLayouts();
            compare(cover.widget, null);
            meter.height = 300;
            wait(50);
            compare(meter.cppWidget, null);
        }
    }
}
