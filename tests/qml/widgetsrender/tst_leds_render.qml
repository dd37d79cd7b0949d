import QtQuick 2.15
import QtTest 1.2
import "../support/Pixels.js" as Pixels

// LEDs drawn for real on a 400 x 300 page, each 100 x 150, checked at known pixels: a plain face dark
// in its off colour and lit in its on colour, and an LED of images whose dark image is drawn as it is
// and whose lit image is recoloured with the on colour; the panel LED draws nothing in the runner.
Rectangle {
    id: page

    width: 400
    height: 300
    color: "white"

    function views(document) {
        var widgets = _application.load("<Layout>" + document + "</Layout>");
        var items = [];
        for (var i = 0; i < widgets.length; ++i) {
            var component = Qt.createComponent(_application.viewUrl(widgets[i].type));
            if (component.status !== Component.Ready)
                throw new Error(component.errorString());
            items.push(testCase.createTemporaryObject(component, page, { cppWidget: widgets[i], runner: true }));
        }
        return items;
    }

    TestCase {
        id: testCase

        name: "LEDsRender"
        when: windowShown

        function test_onAndOff() {
            var items = page.views(
                '<Widget id="1" type="zunet_led" x="0" y="0" width="0.25" height="0.5" function="mute" radius="0"'
                + ' offImageResourceId="_basic" onImageResourceId="_basic" colour="#e02020" offColour="#2040c0"/>'
                + '<Widget id="2" type="vsp_zunet_led" x="0.25" y="0" width="0.25" height="0.5" function="mute"'
                + ' offImageResourceId="2" onImageResourceId="1" colour="#20c040"/>'
                + '<Widget id="3" type="zunet_panel_led" x="0.5" y="0" width="0.25" height="0.5"/>');
            compare(items.length, 3);
            var image;
            tryVerify(function() {
                image = grabImage(page);
                return Pixels.near(Pixels.at(image, 150, 75), "#1030e0", 3);
            }, 5000, "dark image drawn");
            Pixels.expect(this, image, 50, 75, "#2040c0", 3, "dark face");
            Pixels.expect(this, image, 250, 75, "white", 3, "no panel LED in the runner");

            _unit.light(items[0].cppWidget, true);
            _unit.light(items[1].cppWidget, true);
            tryVerify(function() {
                image = grabImage(page);
                return Pixels.near(Pixels.at(image, 125, 75), "#20c040", 6);
            }, 5000, "lit image recoloured");
            Pixels.expect(this, image, 50, 75, "#e02020", 3, "lit face");
            // The lit image's right half is grey, which the recolouring passes.
            Pixels.expect(this, image, 175, 75, "#808080", 6, "grey kept");

            _unit.light(items[0].cppWidget, false);
            _unit.light(items[1].cppWidget, false);
            tryVerify(function() {
                image = grabImage(page);
                return Pixels.near(Pixels.at(image, 50, 75), "#2040c0", 3)
                    && Pixels.near(Pixels.at(image, 125, 75), "#1030e0", 3);
            }, 5000, "dark again");
        }
    }
}
