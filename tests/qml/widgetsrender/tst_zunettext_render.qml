import QtQuick 2.15
import QtTest 1.2
import "../support/Pixels.js" as Pixels

// The mixer-bound text drawn for real under Xvfb: the unit's name in the text colour over the
// background, framed in the channel's colour as the unit sends it; no frame for a scene; a level in dB;
// markup from the unit shown as the characters it is; the text fitted as a text fitting itself would be.
Rectangle {
    id: root

    width: 400
    height: 400
    color: "white"

    Component {
        id: fitting

        Text {
            textFormat: Text.PlainText
            fontSizeMode: Text.Fit
            minimumPixelSize: 1
            visible: false
        }
    }

    TestCase {
        name: "ZUNetTextRender"
        when: windowShown

        // A 200 x 100 view at the top left, its drivers made.
        function make(type, attributes) {
            var widgets = _application.load('<Layout><Widget id="1" type="' + type
                                            + '" x="0" y="0" width="0.5" height="0.25" ' + attributes + '/></Layout>');
            compare(widgets.length, 1);
            var component = Qt.createComponent(_application.viewUrl(type));
            compare(component.status, Component.Ready, component.errorString());
            var view = createTemporaryObject(component, root, { runner: true, cppWidget: widgets[0] });
            verify(view !== null);
            compare([view.width, view.height], [200, 100]);
            verify(_unit.drivers(view.cppWidget));
            return view;
        }

        function test_nameInChannelColour_data() {
            return [
                { tag: "large family", type: "zunet_text" },
                { tag: "second family", type: "vsp_zunet_text" }
            ];
        }

        // The frame (5 pixels: a twentieth of the height) in the channel's colour, the name in blue
        // over yellow inside it.
        function test_nameInChannelColour(data) {
            var view = make(data.type, 'textColour="#0000ff" backgroundColour="#ffff00"');
            var text = findChild(view, "text");
            compare(view.cppWidget.channelColour, "darkgrey");
            _unit.name(view.cppWidget, "WWWW");
            _unit.colour(view.cppWidget, 1);
            compare(text.text, "WWWW");
            waitForRendering(view);
            var image = grabImage(root);
            Pixels.expect(this, image, 2, 50, "red", 8, "channel colour frame");
            Pixels.expect(this, image, 198, 50, "red", 8, "channel colour frame, right");
            Pixels.expect(this, image, 7, 7, "yellow", 8, "background inside the frame");
            Pixels.expect(this, image, 250, 50, "white", 8, "nothing beside the widget");
            verify(Pixels.count(image, 10, 5, 180, 90, "#0000ff", 60) > 100, "no name drawn in the text colour");
            _unit.colour(view.cppWidget, 2);
            waitForRendering(view);
            Pixels.expect(this, grabImage(root), 2, 50, "green", 8, "the unit's new colour");
        }

        // A scene's name has no frame, whatever the layout says.
        function test_sceneWithoutFrame() {
            var view = make("zunet_text", 'function="scenename" showBorderColour="on" textColour="#0000ff"');
            _unit.colour(view.cppWidget, 1);
            _unit.name(view.cppWidget, "Evening");
            waitForRendering(view);
            var image = grabImage(root);
            Pixels.expect(this, image, 2, 50, "white", 8, "no frame");
            verify(Pixels.count(image, 10, 5, 180, 90, "#0000ff", 60) > 50, "no scene name drawn");
        }

        function test_level() {
            var view = make("vsp_zunet_text", 'function="channellevel"');
            var text = findChild(view, "text");
            compare(text.text, "");
            _unit.level(view.cppWidget, 32768 - 3 * 256);
            compare(text.text, "-3.0 dB");
            _unit.level(view.cppWidget, 0);
            compare(text.text, "-Inf");
            _unit.level(view.cppWidget, 40000);
            compare(text.text, "-Inf");
        }

        // Markup in a unit's name is text: drawn as its characters on one line, fetching nothing.
        function test_markupIsText() {
            var view = make("zunet_text", 'textColour="#0000ff"');
            var text = findChild(view, "text");
            var markup = '<b>Mix</b><img src="http://10.77.0.9/a.png" width="300" height="300">';
            _unit.name(view.cppWidget, markup);
            compare(text.text, markup);
            compare(text.textFormat, Text.PlainText);
            compare(text.lineCount, 1);
            waitForRendering(view);
            // Small, as a long line is fitted: ink, not a picture of 300 x 300.
            verify(Pixels.countOther(grabImage(root), 10, 5, 180, 90, "white", 60) > 20, "markup not drawn as text");
        }

        // Fitted down from a fifth of its width as a text fitting itself in the same box is, in the
        // layout's font.
        function test_fittedInItsFont() {
            var view = make("zunet_text", 'textFont="ibmplexmono"');
            var text = findChild(view, "text");
            _unit.name(view.cppWidget, "Lead vocal microphone left");
            compare([text.width, text.height], [180, 90]);
            compare(view.textFont, "ibmplexmono");
            compare(text.font.family, view.fontFamily);
            var reference = createTemporaryObject(fitting, root, {
                text: text.text, width: text.width, height: text.height,
                "font.family": text.font.family, "font.pixelSize": 0.2 * text.width
            });
            compare(text.fontInfo.pixelSize, reference.fontInfo.pixelSize);
            verify(text.fontInfo.pixelSize < 36, "not shrunk: " + text.fontInfo.pixelSize);
            verify(text.contentWidth <= text.width, text.contentWidth + " wide in " + text.width);
        }
    }
}
