import QtQuick 2.15
import QtTest 1.2

// The panel LED view over real panel LEDs: hidden in the runner, lit always or as its LED, its colours
// from the colour names, a log line per change of the lit state. The run fails on any QML warning.
Item {
    id: root

    width: 400
    height: 300

    TestCase {
        name: "ZUNetPanelLED"
        when: windowShown

        function view(type, attributes, properties) {
            var widgets = _application.load('<Layout><Widget id="1" type="' + type + '" x="0" y="0" width="0.25" '
                                            + 'height="0.5" ' + attributes + '/></Layout>');
            compare(widgets.length, 1);
            var component = Qt.createComponent(_application.viewUrl(type));
            compare(component.status, Component.Ready, component.errorString());
            var args = properties || { runner: true };
            args.cppWidget = widgets[0];
            var item = createTemporaryObject(component, root, args);
            verify(item !== null);
            return item;
        }

        function child(item, name) {
            for (var i = 0; i < item.children.length; ++i) {
                if (item.children[i].objectName === name)
                    return item.children[i];
            }
            return null;
        }

        function test_panelLedHiddenInTheRunner() {
            var panel = view("zunet_panel_led", '');
            verify(!child(panel, "panelLedContent").visible);
            compare(panel.value, true, "always on");
            verify(Qt.colorEqual(panel.onColour, "red"));
            verify(Qt.colorEqual(panel.offColour, "darkgrey"));
            var shown = view("vsp_zunet_panel_led", 'comboColour="cyan"', { runner: false });
            verify(child(shown, "panelLedContent").visible);
            verify(Qt.colorEqual(shown.stateColour, "cyan"));
        }

        // The bar as tools show it: a darkgrey-edged gradient in the state colour, a dark panel inset
        // by 4 % of the bar's width (at least 2 px), a darker inner field and a faint highlight.
        function test_barGeometry_data() {
            return [{ tag: "wide", width: 0.5, height: 0.2 }, { tag: "tall", width: 0.05, height: 0.6 },
                    { tag: "tiny", width: 0.01, height: 0.02 }];
        }

        function test_barGeometry(data) {
            var led = view("zunet_panel_led", 'comboColour="yellow"', { runner: false });
            led.cppWidget.widthFraction = data.width;
            led.cppWidget.heightFraction = data.height;
            var content = child(led, "panelLedContent");
            verify(content.visible);
            var bar = content.children[0];
            compare(bar.objectName, "ledBar");
            compare(bar.width, led.contentWidth);
            compare(bar.height, led.contentHeight);
            fuzzyCompare(bar.radius, 0.2 * Math.min(bar.width * 0.5, bar.height * 0.5), 1e-9);
            var stops = bar.gradient.stops;
            compare(stops.length, 4);
            compare([stops[0].position, stops[1].position, stops[2].position, stops[3].position], [0, 0.25, 0.75, 1]);
            verify(Qt.colorEqual(stops[0].color, "darkgrey"));
            verify(Qt.colorEqual(stops[1].color, "yellow"));
            verify(Qt.colorEqual(stops[2].color, "yellow"));
            verify(Qt.colorEqual(stops[3].color, "darkgrey"));

            // Centred items sit on whole pixels.
            var panel = bar.children[0];
            var inset = Math.max(2, 0.04 * bar.width);
            fuzzyCompare(panel.width, bar.width - inset, 1e-9);
            fuzzyCompare(panel.height, bar.height - inset, 1e-9);
            fuzzyCompare(panel.x, (bar.width - panel.width) / 2, 1);
            fuzzyCompare(panel.y, (bar.height - panel.height) / 2, 1);
            fuzzyCompare(panel.radius, 0.2 * Math.min(panel.width * 0.5, panel.height * 0.5), 1e-9);
            verify(Qt.colorEqual(panel.color, "#0f0f0f"));

            var field = panel.children[0];
            fuzzyCompare(field.width, 0.8 * panel.width, 1e-9);
            fuzzyCompare(field.height, Math.max(0, panel.height - 0.2 * panel.width), 1e-9);
            fuzzyCompare(field.x, (panel.width - field.width) / 2, 1);
            fuzzyCompare(field.y, (panel.height - field.height) / 2, 1);
            verify(Qt.colorEqual(field.color, "#262626"));

            var highlight = panel.children[1];
            fuzzyCompare(highlight.x, 0.6 * panel.width, 1e-9);
            compare(highlight.y, 0);
            fuzzyCompare(highlight.width, 0.2 * panel.width, 1e-9);
            compare(highlight.height, panel.height);
            verify(Qt.colorEqual(highlight.color, Qt.rgba(1, 1, 1, 0.1)));
        }

        function test_panelLedFollowsItsLed() {
            var panel = view("zunet_panel_led", 'mode="mixer_controlled" function="faderonoff" '
                             + 'comboColour="green" comboColourOff="blue"');
            _unit.online(panel.cppWidget);
            compare(panel.value, false);
            verify(Qt.colorEqual(panel.stateColour, "blue"));
            _unit.expectLogged("VALUE: true");
            _unit.expectLogged("VALUE: false");
            _unit.fader(panel.cppWidget, 9000);
            compare(panel.value, true);
            verify(Qt.colorEqual(panel.stateColour, "green"));
            _unit.fader(panel.cppWidget, 0);
            compare(panel.value, false);
        }
    }
}
