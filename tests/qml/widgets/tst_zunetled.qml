import QtQuick 2.15
import QtTest 1.2

// The LED view over real LEDs of both families: its face or images in the state's colour as the unit
// switches it, the fader-start flash, the caption under the lamp. The run fails on any QML warning.
Item {
    id: root

    width: 400
    height: 300

    TestCase {
        name: "ZUNetLED"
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

        function test_faceInTheStateColour_data() {
            return [{ tag: "large family", type: "zunet_led" }, { tag: "second family", type: "vsp_zunet_led" }];
        }

        function test_faceInTheStateColour(data) {
            var led = view(data.type, 'function="mute" colour="#e02020" offColour="#2040c0" '
                           + 'onImageResourceId="_basic" offImageResourceId="_basic"');
            var face = child(led, "ledFace");
            verify(face.visible);
            verify(!child(led, "ledOffImage").visible);
            verify(!child(led, "ledOnImage").visible);
            compare(led.value, false);
            verify(Qt.colorEqual(face.color, "#2040c0"));
            _unit.light(led.cppWidget, true);
            compare(led.value, true);
            verify(Qt.colorEqual(face.color, "#e02020"));
            _unit.light(led.cppWidget, false);
            verify(Qt.colorEqual(face.color, "#2040c0"));
            compare(face.radius, 0.1 * face.width);
        }

        // The built-in images, one per state; the face only where the state's image is "_basic".
        function test_images() {
            var led = view("zunet_led", 'function="mute" onImageResourceId="_basic"');
            var face = child(led, "ledFace");
            var off = child(led, "ledOffImage");
            verify(off.visible);
            compare(off.imageIdentifier, "default_led_off_0");
            verify(!face.visible);
            _unit.light(led.cppWidget, true);
            verify(!off.visible);
            verify(face.visible);
            verify(!child(led, "ledOnImage").visible);
        }

        function test_imageColoursFollowTheWidget() {
            var led = view("vsp_zunet_led", 'function="mute" onImageResourceId="1" colour="#00ff00" '
                           + 'offImageResourceId="2"');
            var on = child(led, "ledOnImage");
            _unit.light(led.cppWidget, true);
            verify(on.visible);
            compare(on.imageIdentifier, "1");
            verify(on.recolourable);
            verify(Qt.colorEqual(on.colour, "#00ff00"));
            var postfix = on.imagePostfix;
            _application.changeResource("1");
            verify(on.imagePostfix !== postfix, "asked again when the image behind the id changes");
        }

        function test_faderStartFlashes() {
            var led = view("zunet_led", 'function="faderstart"');
            _unit.online(led.cppWidget);
            compare(led.value, false);
            _unit.fader(led.cppWidget, 0);
            compare(led.value, false);
            _unit.fader(led.cppWidget, 20000);
            compare(led.value, true);
            tryCompare(led, "value", false, 1000);
            _unit.fader(led.cppWidget, 25000);
            wait(20);
            compare(led.value, false, "no flash while the fader stays up");
        }

        // Without a widget object: unlit, the built-in off image, the LED's default colours and size,
        // no caption.
        function test_fallbacksWithoutAWidget() {
            var component = Qt.createComponent(_application.viewUrl("zunet_led"));
            compare(component.status, Component.Ready, component.errorString());
            var led = createTemporaryObject(component, root, { runner: true });
            verify(led !== null);
            compare(led.value, false);
            verify(Qt.colorEqual(led.offColour, "#D7D6D5"));
            compare(led.onColour.a, 0, "no on colour");
            compare(led.imageOffIdentifier, "default_led_off_0");
            compare(led.imageOnIdentifier, "default_led_on_0");
            compare(led.cornerRadius, 0.1);
            compare(led.textFont, "lato");
            verify(Qt.colorEqual(led.textColour, "black"));
            compare(led.width, 0.05 * root.width);
            compare(led.height, 0.05 * root.height);
            var off = child(led, "ledOffImage");
            verify(off.visible);
            compare(off.imageIdentifier, "default_led_off_0");
            verify(Qt.colorEqual(off.colour, "#D7D6D5"));
            verify(!child(led, "ledOnImage").visible);
            verify(!child(led, "ledFace").visible);
            var caption = child(led, "caption");
            verify(!caption.visible);
            compare(caption.text, "");
        }

        function test_captionUnderTheLamp() {
            var led = view("zunet_led", 'text="PFL" textColour="#102030"');
            var caption = child(led, "caption");
            verify(caption.visible);
            compare(caption.text, "PFL");
            compare(caption.y, led.contentY + led.contentHeight);
            compare(caption.font.pixelSize, Math.floor(0.3 * Math.min(led.contentWidth, led.contentHeight)));
            verify(Qt.colorEqual(caption.color, "#102030"));
            verify(!child(view("zunet_led", ''), "caption").visible);
        }
    }
}
