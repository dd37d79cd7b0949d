import QtQuick 2.15
import QtTest 1.2
import "../support/Pixels.js" as Pixels

// The bar meter drawn for real under Xvfb at three levels: full (+18 dB, the gradient from red at the
// loud end to green), empty (-40 dB, all of it under the dark cover) and 0 dB (covered from the top
// down to 18/58 of the bar, the gradient below), and as an image covered in the image's shape. The
// chromatic meter's lamp in the colour of each band, blends between bands included, as a rectangle
// and as a tinted LED image.
Rectangle {
    id: root

    width: 400
    height: 400
    color: "white"

    TestCase {
        name: "MetersRender"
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

        function grabAt(view, level) {
            _unit.meter(view.cppWidget, level);
            waitForRendering(view);
            return grabImage(root);
        }

        function colourOf(p) {
            return Qt.rgba(p.r / 255, p.g / 255, p.b / 255, 1);
        }

        // Covered: a fifth of the gradient's colour (black at 0.8 over it).
        function expectCovered(image, full, x, y, what) {
            var p = Pixels.at(full, x, y);
            Pixels.expect(this, image, x, y, Qt.rgba(0.2 * p.r / 255, 0.2 * p.g / 255, 0.2 * p.b / 255, 1), 3, what);
        }

        function test_barAtThreeLevels() {
            var view = make("zunet_meter", 'x="0.1" y="0.1" width="0.1" height="0.6" showMeterScale="off" meterRadius="0"');
            compare([view.x, view.y, view.width, view.height], [40, 40, 40, 240]);
            // The cut at 0 dB: 18/58 of 240 px below the top.
            var cut = 40 + 240 * 18 / 58;

            var full = grabAt(view, 18);
            Pixels.expect(this, full, 60, 45, "red", 8, "loud end");
            Pixels.expect(this, full, 60, 130, Qt.rgba(0, 238 / 255, 0, 1), 8, "green below the yellow");
            var bottom = Pixels.at(full, 60, 270);
            verify(bottom.r < 10 && bottom.g > 120 && bottom.g < 150 && bottom.b < 10, Pixels.text(bottom));
            Pixels.expect(this, full, 40, 150, "black", 8, "border");
            Pixels.expect(this, full, 90, 150, "white", 3, "the page beside it");

            var empty = grabAt(view, -40);
            expectCovered(empty, full, 60, 45, "top covered");
            expectCovered(empty, full, 60, 130, "middle covered");
            expectCovered(empty, full, 60, 270, "bottom covered");

            var zero = grabAt(view, 0);
            expectCovered(zero, full, 60, 45, "above 0 dB covered");
            expectCovered(zero, full, 60, cut - 2, "just above the cut covered");
            Pixels.expect(this, zero, 60, cut + 2, colourOf(Pixels.at(full, 60, cut + 2)), 3, "just below the cut shown");
            Pixels.expect(this, zero, 60, 270, colourOf(bottom), 3, "bottom shown");
        }

        // An image bar at 0 dB, upright and turned: the image below the cut, a fifth of it above, and
        // its clear right half (image 3: #20c040, then clear) left clear above the cut too.
        function test_imageBar_data() {
            var cut = 240 * 18 / 58;
            return [
                { tag: "upright", attributes: 'width="0.1" height="0.6"', shown: [50, 40 + cut + 30],
                  covered: [50, 40 + cut - 30], clear: [[70, 40 + cut - 30], [70, 40 + cut + 30]] },
                { tag: "turned", attributes: 'width="0.6" height="0.1" orientation="horizontal"',
                  shown: [280 - cut - 30, 50], covered: [280 - cut + 30, 50],
                  clear: [[280 - cut + 30, 70], [280 - cut - 30, 70]] }
            ];
        }

        function test_imageBar(data) {
            var view = make("zunet_meter", 'x="0.1" y="0.1" ' + data.attributes + ' showMeterScale="off" onImageResourceId="3"');
            var image = grabAt(view, 0);
            Pixels.expect(this, image, data.shown[0], data.shown[1], "#20c040", 8, "below the level");
            Pixels.expect(this, image, data.covered[0], data.covered[1], Qt.rgba(0.2 * 0x20 / 255, 0.2 * 0xc0 / 255,
                                                                                     0.2 * 0x40 / 255, 1), 8, "above it");
            for (var i = 0; i < data.clear.length; ++i)
                Pixels.expect(this, image, data.clear[i][0], data.clear[i][1], "white", 8, "clear part of the image");
        }

        function test_chromaticBands_data() {
            return [
                { tag: "upper nominal", level: 14, colour: "#D35400" },
                { tag: "at nominal", level: 3, colour: "#F1C40F" },
                { tag: "at lower nominal", level: -20, colour: "#2ECC71" },
                { tag: "signal present", level: -40, colour: "#16A085" },
                { tag: "inactive", level: -90, colour: "#001326" },
                { tag: "between nominal and upper nominal", level: 5, colour: null },
                { tag: "between inactive and active", level: -60, colour: null },
            ];
        }

        function test_chromaticBands(data) {
            var view = make("zunet_chrom_meter", 'x="0.5" y="0.5" width="0.25" height="0.25" onImageResourceId="_basic" '
                            + 'meterRadius="0"');
            var image = grabAt(view, data.level);
            var colour = data.colour !== null ? data.colour : view.cppWidget.meterColor;
            if (data.colour === null)
                verify(!Qt.colorEqual(colour, "#F1C40F") && !Qt.colorEqual(colour, "#001326"), "a blend");
            Pixels.expect(this, image, 250, 250, colour, 2, "lamp centre");
            Pixels.expect(this, image, 201, 201, colour, 2, "lamp corner");
            Pixels.expect(this, image, 305, 250, "white", 2, "beside it");
        }

        // The recolourable image's red half takes the lamp's colour; its grey half stays grey.
        function test_chromaticLedImage() {
            var view = make("zunet_chrom_meter", 'x="0.5" y="0.5" width="0.25" height="0.25" onImageResourceId="1"');
            var image = grabAt(view, 14);
            Pixels.expect(this, image, 215, 250, "#D35400", 16, "tinted half");
            Pixels.expect(this, image, 285, 250, "#808080", 4, "grey half");
            image = grabAt(view, -90);
            Pixels.expect(this, image, 215, 250, "#001326", 16, "tinted half, lowest band");
        }
    }
}
