import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.2

// The bar meter view over a meter of the factory: the cover follows the widget's level against the
// -40..+18 dB range, the scale's marks stand where their levels lie (upright and on its side) and go
// with the scale, the label stays, and an image bar replaces the gradient and reloads when its image
// changes. Any QML warning fails the run.
Item {
    id: root

    width: 400
    height: 400

    TestCase {
        name: "MeterView"
        when: windowShown

        function make(attributes, type) {
            if (type === undefined)
                type = "zunet_meter";
            var widgets = _application.load('<Layout><Widget id="1" type="' + type + '" ' + attributes + '/></Layout>');
            compare(widgets.length, 1);
            var component = Qt.createComponent(_application.viewUrl(type));
            compare(component.status, Component.Ready, component.errorString());
            var view = createTemporaryObject(component, root, { runner: true, cppWidget: widgets[0] });
            verify(view !== null);
            verify(!widgets[0].disabled, "driver registered");
            return view;
        }

        function test_coverFollowsTheLevel_data() {
            return [
                { tag: "empty before any level", level: null, currentDb: -40 * 256 },
                { tag: "0 dB", level: 0, currentDb: 0 },
                { tag: "full", level: 18, currentDb: 18 * 256 },
                { tag: "a fraction of a dB", level: -12.5, currentDb: -3200 },
                { tag: "below the bottom", level: -110, currentDb: -110 * 256 },
            ];
        }

        function test_coverFollowsTheLevel(data) {
            var view = make('x="0.1" y="0.1" width="0.1" height="0.6"');
            if (data.level !== null)
                _unit.meter(view.cppWidget, data.level);
            var clip = findChild(view, "meterClip");
            compare(clip.currentDb, data.currentDb);
            compare([clip.minDb, clip.maxDb], [-10240, 4608]);
            verify(clip.visible);
            compare(findChild(view, "gradientBar").radius, 40 * 0.2);
            compare(clip.radius, 40 * 0.2);
            fuzzyCompare(clip.color.a, 0.8, 0.01);
        }

        function test_scaleMarks() {
            var view = make('x="0.1" y="0.1" width="0.1" height="0.58" textLabel="Mix"');
            compare([view.width, view.height], [40, 232]);
            var scale = findChild(view, "scale");
            verify(scale.visible);
            compare(scale.count, 4);
            var texts = [];
            for (var i = 0; i < scale.count; ++i) {
                texts.push(scale.labelText(i));
                var line = scale.lineRect(i);
                fuzzyCompare(scale.y + line.y, 232 * [8, 18, 28, 38][i] / 58, 0.001);
                compare([scale.x + line.x, line.width, line.height], [0, 40, 1]);
                // Right of the bar, half the font's size above the line.
                var text = scale.labelRect(i);
                compare(scale.x + text.x, 40);
                fuzzyCompare(text.y, line.y - scale.drawnPixelSize / 2, 0.001);
                verify(!scale.labelTurned(i));
            }
            // Whole pixels.
            fuzzyCompare(scale.drawnPixelSize, 0.03 * 232, 0.5);
            compare(texts, ["10", " 0", "10", "20"]);
            var label = findChild(view, "label");
            compare(label.text, "Mix");
            // The marks lie over the bar and under the label.
            var bar = findChild(view, "bar");
            compare(scale.parent, view);
            verify(scale.z < label.z, "under the label");
            verify(Array.prototype.indexOf.call(view.children, scale)
                   > Array.prototype.indexOf.call(view.children, bar), "over the bar");
            compare(label.font.pixelSize, 0.7 * 40);
            compare(label.y, 232);
        }

        function test_scaleOffKeepsTheLabel() {
            var view = make('x="0.1" y="0.1" width="0.1" height="0.6" showMeterScale="off" textLabel="L"');
            var scale = findChild(view, "scale");
            verify(!scale.visible);
            compare(scale.count, 0);
            compare(findChild(view, "label").text, "L");
        }

        function test_onItsSide() {
            var view = make('x="0.1" y="0.1" width="0.58" height="0.1" orientation="horizontal"');
            compare([view.width, view.height], [232, 40]);
            var bar = findChild(view, "bar");
            compare(bar.rotation, 90);
            compare([bar.x, bar.width, bar.height], [232, 40, 232]);
            // The loud end at the right, the labels below the bar and centred on their lines.
            var scale = findChild(view, "scale");
            compare(scale.count, 4);
            fuzzyCompare(scale.x + scale.lineRect(0).x, 232 - 232 * 8 / 58, 0.001);
            fuzzyCompare(scale.x + scale.lineRect(3).x, 232 - 232 * 38 / 58, 0.001);
            compare(scale.lineRect(0).height, 40);
            compare(scale.lineRect(0).width, 1);
            for (var i = 0; i < scale.count; ++i) {
                var text = scale.labelRect(i);
                fuzzyCompare(text.x + text.width / 2, scale.lineRect(i).x, 0.001);
                compare(scale.y + text.y, 40);
                verify(!scale.labelTurned(i));
            }
            compare(findChild(view, "label").font.pixelSize, 0.7 * 40);
            // On its side the label keeps a margin of 2 % of the bar's length below it.
            fuzzyCompare(findChild(view, "label").y, 40 + 0.02 * 232, 0.001);
        }

        // The second brand's bar: red at the loud end, yellow at +3 dB, green at -15 dB, blue at the
        // quiet end; the default bar otherwise.
        function test_gradientOfTheBrand_data() {
            return [
                { tag: "default", brand: false, positions: [0, 2.5 / 58, 4.5 / 58, 15 / 58, 16 / 58, 1, 90 / 58],
                  colours: ["#ff0000", "#ff0000", "#ffa500", "#ffff00", "#00ff00", "#008000", "#0064ff"] },
                { tag: "second brand", brand: true, positions: [0, 15 / 58, 33 / 58, 1],
                  colours: ["#ff0000", "#ffff00", "#00ff00", "#0000ff"] }
            ];
        }

        function test_gradientOfTheBrand(data) {
            _application.melvarBuild = data.brand;
            try {
                var view = make('x="0.1" y="0.1" width="0.1" height="0.58"');
                var bar = findChild(view, "gradientBar");
                verify(bar.visible);
                var stops = bar.gradient.stops;
                compare(stops.length, data.positions.length);
                for (var i = 0; i < stops.length; ++i) {
                    fuzzyCompare(stops[i].position, data.positions[i], 1e-6);
                    verify(Qt.colorEqual(stops[i].color, data.colours[i]), i + ": " + stops[i].color);
                }
            } finally {
                _application.melvarBuild = false;
            }
        }

        // A pixel aspect of 0 keeps no shape: the bar fills the widget.
        function test_pixelAspectOfZeroFills() {
            var view = make('x="0.1" y="0.1" width="0.1" height="0.58" contentSizeMode="0"');
            compare(view.pixelAspect, 0);
            compare([view.contentX, view.contentY, view.contentWidth, view.contentHeight], [0, 0, 40, 232]);
            var bar = findChild(view, "bar");
            compare([bar.width, bar.height], [40, 232]);
        }

        function test_imageBar() {
            var view = make('x="0.1" y="0.1" width="0.1" height="0.6" onImageResourceId="2"');
            verify(!findChild(view, "gradientBar").visible);
            verify(!findChild(view, "meterClip").visible);
            compare(findChild(view, "meterClip").radius, 0);
            var image = findChild(view, "barImage");
            verify(image !== null);
            compare(String(image.source).toLowerCase(), "image://imageprovider/2");
            _application.changeResource("2");
            compare(String(image.source).toLowerCase(), "image://imageprovider/2:");
        }

        // Both meters' image bars: the image first drawn small, then at the bar's size (within the
        // window) a random moment under a second after the bar's size last changed, never at once; the
        // cover's silhouette at the same size, cut at the level from the loud end.
        function test_imageBarRenderedAtItsSizeLater_data() {
            return [
                { tag: "bar meter", type: "zunet_meter", attributes: '', level: 0, covered: 18 / 58, fromTop: true },
                { tag: "bar meter turned", type: "vsp_zunet_meter", attributes: 'orientation="horizontal"', level: -40,
                  covered: 1, fromTop: true },
                { tag: "gain reduction", type: "zunet_grmeter", attributes: '', level: 8, covered: 0.6, fromTop: false },
                { tag: "gain reduction turned", type: "vsp_zunet_grmeter", attributes: 'orientation="horizontal"',
                  level: 18, covered: 1, fromTop: false },
                { tag: "far larger than the window", type: "zunet_grmeter", attributes: '', height: 3, level: -7,
                  covered: 0, fromTop: false }
            ];
        }

        function test_imageBarRenderedAtItsSizeLater(data) {
            var height = data.height !== undefined ? data.height : 0.6;
            var view = make('x="0.1" y="0.1" width="0.1" height="' + height + '" onImageResourceId="2" '
                            + data.attributes, data.type);
            var image = findChild(view, "barImage");
            var cover = findChild(view, "coverImage");
            verify(image !== null && cover !== null);
            compare(String(image.source).toLowerCase(), "image://imageprovider/2");
            compare(String(cover.source).toLowerCase(), "image://imageprovider/2:silhouette=" + (data.fromTop ? "cc" : "e6")
                    + "000000");
            // No drawing of the bar's own.
            verify(!findChild(view, "level").visible);

            var bar = findChild(view, "bar");
            var window = Math.max(view.Window.width, view.Window.height);
            verify(window > 0);
            function expected(w, h) {
                return Qt.size(Math.ceil(Math.min(w, window)), Math.ceil(Math.min(h, window)));
            }
            compare(image.sourceSize, Qt.size(100, 100));
            tryCompare(image, "sourceSize", expected(bar.width, bar.height), 1500);
            compare(cover.sourceSize, image.sourceSize);

            _unit.meter(view.cppWidget, data.level);
            var imageCover = findChild(view, "imageCover");
            fuzzyCompare(imageCover.height, data.covered * bar.height, 0.01);
            compare([imageCover.width, cover.width, cover.height], [bar.width, bar.width, bar.height]);
            // The silhouette lies over the image wherever the cut is.
            var corner = cover.mapToItem(bar, 0, 0);
            fuzzyCompare(corner.x, 0, 0.01);
            fuzzyCompare(corner.y, 0, 0.01);
            if (data.fromTop)
                compare(imageCover.y, 0);
            else
                fuzzyCompare(imageCover.y + imageCover.height, bar.height, 0.01);

            // A window resize: nothing rendered again at once, then once at the new size.
            var before = image.sourceSize;
            view.width = view.width * 1.5;
            view.height = view.height * 0.75;
            compare(image.sourceSize, before);
            compare(cover.sourceSize, before);
            tryCompare(image, "sourceSize", expected(bar.width, bar.height), 1500);
            compare(cover.sourceSize, image.sourceSize);
        }

        function test_withoutAWidget() {
            var component = Qt.createComponent(_application.viewUrl("zunet_meter"));
            var view = createTemporaryObject(component, root, { runner: true });
            compare(findChild(view, "meterClip").currentDb, 18 * 256);
            compare(findChild(view, "scale").count, 4);
            compare([view.defaultWidthFraction, view.defaultHeightFraction], [0.025, 0.3]);
        }
    }
}
