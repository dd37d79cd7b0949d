import QtQuick 2.15
import QtTest 1.2

// The chromatic meter view over a meter of the factory: the lamp takes the widget's colour as the
// level moves, a rectangle for "_basic" with its radius, otherwise the LED image tinted with that
// colour, and the label centred on it. Any QML warning fails the run.
Item {
    id: root

    width: 400
    height: 400

    TestCase {
        name: "ChromaticMeterView"
        when: windowShown

        function make(attributes) {
            var widgets = _application.load('<Layout><Widget id="1" type="zunet_chrom_meter" ' + attributes
                                             + '/></Layout>');
            compare(widgets.length, 1);
            var component = Qt.createComponent(_application.viewUrl("zunet_chrom_meter"));
            compare(component.status, Component.Ready, component.errorString());
            var view = createTemporaryObject(component, root, { runner: true, cppWidget: widgets[0] });
            verify(view !== null);
            verify(!widgets[0].disabled, "driver registered");
            return view;
        }

        function test_rectangleFollowsTheLevel() {
            var view = make('x="0.1" y="0.1" width="0.25" height="0.25" onImageResourceId="_basic" meterRadius="0.2" '
                            + 'textLabel="Mic"');
            var lamp = findChild(view, "lampRectangle");
            verify(lamp.visible);
            verify(!findChild(view, "lampImage").visible);
            compare(lamp.radius, 100 * 0.2);
            compare(String(lamp.color), "#001326");
            _unit.meter(view.cppWidget, 12);
            compare(String(lamp.color), "#d35400");
            _unit.meter(view.cppWidget, 3);
            compare(String(lamp.color), "#f1c40f");
            _unit.meter(view.cppWidget, -45);
            verify(Qt.colorEqual(lamp.color, view.cppWidget.meterColor));
            var label = findChild(view, "label");
            compare(label.text, "Mic");
            compare([label.x, label.y, label.width, label.height], [5, 5, 90, 90]);
            compare(label.font.pixelSize, 30);
        }

        function test_ledImageTakesTheColour() {
            var view = make('x="0.1" y="0.1" width="0.25" height="0.25" onImageResourceId="1"');
            verify(!findChild(view, "lampRectangle").visible);
            var image = findChild(view, "lampImage");
            verify(image.visible);
            compare(image.imageIdentifier, "1");
            _unit.meter(view.cppWidget, 15);
            compare(String(image.colour), "#d35400");
            _application.changeResource("1");
            compare(image.imagePostfix, ":");
        }

        function test_withoutAWidget() {
            var component = Qt.createComponent(_application.viewUrl("zunet_chrom_meter"));
            var view = createTemporaryObject(component, root, { runner: true });
            compare([view.defaultWidthFraction, view.defaultHeightFraction], [0.05, 0.05]);
            compare(findChild(view, "lampImage").imageIdentifier, "default_led_on_0");
            compare(String(findChild(view, "lampImage").colour), "#90ee90");
        }
    }
}
