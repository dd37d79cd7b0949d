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
