import QtQuick 2.15
import QtTest 1.2
import ZUQml 1.0
import "../support/Pixels.js" as Pixels

// Drawn for real: a clip item's rounded corners and its cut from either end, an item under a pixel,
// and gain-reduction meters at a reduction of 10 dB, upright, turned, switched out and as an image
// (the cover in the image's shape).
// A small stand-in widget sets what the unit would.
Rectangle {
    id: page

    width: 400
    height: 400
    color: "white"

    Component {
        id: clipItem

        MeterClipItem {
            color: "#0000ff"
        }
    }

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
            property real value: 8
            property string imageIdentifier: "_basic"
            property real meterRadius: 0
            property string textFont: "lato"
            property bool showMeterScale: false
            property string textColour: "#000000"
            property string orientation: "vertical"
            property string text: ""
        }
    }

    function meter(properties) {
        var widget = testCase.createTemporaryObject(fakeWidget, page, properties);
        var component = Qt.createComponent(_application.viewUrl("zunet_grmeter"));
        testCase.compare(component.status, Component.Ready, component.errorString());
        return testCase.createTemporaryObject(component, page, { cppWidget: widget, runner: true });
    }

    function grab(x, y, colour) {
        var image;
        var drawn = false;
        for (var i = 0; i < 50 && !drawn; ++i) {
            image = testCase.grabImage(page);
            drawn = Pixels.near(Pixels.at(image, x, y), colour, 8);
            if (!drawn)
                testCase.wait(100);
        }
        return image;
    }

    TestCase {
        id: testCase

        name: "GRMeterRender"
        when: windowShown

        // A 60 px square with corners of 20: the corners are cut, the edges and middle filled.
        function test_clipCorners() {
            createTemporaryObject(clipItem, page, { x: 20, y: 20, width: 60, height: 60, radius: 20, clipHeight: 60 });
            // Cut from the bottom up to 30 px: the top half stays clear, the lower corners round.
            createTemporaryObject(clipItem, page, { x: 120, y: 20, width: 60, height: 60, radius: 20, clipHeight: 30,
                                                    invertY: true });
            // A radius wider than the item: drawn with half its width.
            createTemporaryObject(clipItem, page, { x: 220, y: 20, width: 20, height: 60, radius: 100, clipHeight: 60 });
            // Under a pixel, with a corner: drawn without fault, nothing to see.
            createTemporaryObject(clipItem, page, { x: 300, y: 20, width: 0.4, height: 0.4, radius: 5, clipHeight: 0.4 });
            var image = grab(50, 50, "#0000ff");
            var white = "#ffffff";
            var blue = "#0000ff";
            Pixels.expect(testCase, image, 21, 21, white, 8, "top-left corner");
            Pixels.expect(testCase, image, 78, 21, white, 8, "top-right corner");
            Pixels.expect(testCase, image, 21, 78, white, 8, "bottom-left corner");
            Pixels.expect(testCase, image, 78, 78, white, 8, "bottom-right corner");
            Pixels.expect(testCase, image, 50, 21, blue, 8, "top edge");
            Pixels.expect(testCase, image, 21, 50, blue, 8, "left edge");
            Pixels.expect(testCase, image, 30, 30, blue, 8, "inside the arc");

            Pixels.expect(testCase, image, 150, 40, white, 8, "above the cut");
            Pixels.expect(testCase, image, 150, 60, blue, 8, "below the cut");
            Pixels.expect(testCase, image, 121, 52, blue, 8, "left edge at the cut");
            Pixels.expect(testCase, image, 121, 78, white, 8, "lower corner");

            Pixels.expect(testCase, image, 230, 50, blue, 8, "narrow middle");
            Pixels.expect(testCase, image, 221, 21, white, 8, "narrow corner");
            Pixels.expect(testCase, image, 221, 50, blue, 8, "narrow side");
        }

        // 10 dB of reduction: the first 40% from the loud end shows, the rest lies under the cover.
        function test_meter_data() {
            var red = "#ff0000";
            var redCovered = Qt.rgba(0.1, 0, 0, 1);
            return [
                { tag: "upright", props: {}, shown: [120, 140], covered: [120, 250], colour: red, coveredColour: redCovered },
                { tag: "turned", props: { orientation: "horizontal", widthFraction: 0.5, heightFraction: 0.1 },
                  shown: [270, 120], covered: [130, 120], colour: red, coveredColour: redCovered },
                { tag: "switched out", props: { isOn: false }, shown: [120, 140], covered: [120, 250],
                  colour: "#808080", coveredColour: Qt.rgba(0.05, 0.05, 0.05, 1) },
                // Image 2 is plain #1030e0.
                { tag: "image", props: { imageIdentifier: "2" }, shown: [120, 140], covered: [120, 250],
                  colour: "#1030e0", coveredColour: Qt.rgba(0x10 / 2550, 0x30 / 2550, 0xe0 / 2550, 1) },
                { tag: "image switched out", props: { imageIdentifier: "2", isOn: false }, shown: [120, 140],
                  covered: [120, 250], colour: Qt.rgba(0x10 / 1275, 0x30 / 1275, 0xe0 / 1275, 1),
                  coveredColour: Qt.rgba(0x10 / 12750, 0x30 / 12750, 0xe0 / 12750, 1) },
                { tag: "image turned", props: { imageIdentifier: "2", orientation: "horizontal", widthFraction: 0.5,
                                                heightFraction: 0.1 },
                  shown: [270, 120], covered: [130, 120], colour: "#1030e0",
                  coveredColour: Qt.rgba(0x10 / 2550, 0x30 / 2550, 0xe0 / 2550, 1) },
                // Image 3 is #20c040 on its left half and clear on its right: the cover takes its shape.
                { tag: "image's shape", props: { imageIdentifier: "3" }, shown: [108, 140], covered: [108, 250],
                  colour: "#20c040", coveredColour: Qt.rgba(0x20 / 2550, 0xc0 / 2550, 0x40 / 2550, 1),
                  clear: [[132, 140], [132, 250]] }
            ];
        }

        function test_meter(data) {
            meter(data.props);
            var image = grab(data.shown[0], data.shown[1], data.colour);
            Pixels.expect(testCase, image, data.shown[0], data.shown[1], data.colour, 8, "reduction shown");
            Pixels.expect(testCase, image, data.covered[0], data.covered[1], data.coveredColour, 8, "covered");
            var clear = data.clear !== undefined ? data.clear : [];
            for (var i = 0; i < clear.length; ++i)
                Pixels.expect(testCase, image, clear[i][0], clear[i][1], "#ffffff", 8, "clear part of the image");
        }
    }
}
