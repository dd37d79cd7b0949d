import QtQuick 2.15
import QtTest 1.2
import "../support/Pixels.js" as Pixels

// The controls' images drawn for real under Xvfb: a fader's track and a rotary's dial as their images
// are (the built-in ones are recolourable, and stay green), a dial keeping its proportions, and the
// pressed look laid over each image's own shape only, never over the transparent rest of the widget.
Rectangle {
    id: root

    width: 400
    height: 400
    color: "white"

    readonly property color green: "#6EFF36"

    TestCase {
        name: "PressedLookRender"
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

        // Pressed and released at (x, y) of the view, the grabs of both looks: [released, pressed].
        function looks(view, x, y, settle) {
            waitForRendering(view);
            wait(settle);
            var released = grabImage(root);
            mousePress(view, x, y);
            verify(view.pressed === undefined || view.pressed, "pressed");
            waitForRendering(view);
            wait(settle);
            var pressed = grabImage(root);
            mouseRelease(view, x, y);
            return [released, pressed];
        }

        function changed(images, x, y, what) {
            var before = Pixels.at(images[0], x, y);
            var after = Pixels.at(images[1], x, y);
            verify(Pixels.distance(before, after) > 30,
                   what + ": " + Pixels.text(before) + " then " + Pixels.text(after) + " at " + x + "," + y);
        }

        function unchanged(images, x, y, colour, what) {
            Pixels.expect(this, images[0], x, y, colour, 8, what + ", released");
            Pixels.expect(this, images[1], x, y, colour, 8, what + ", pressed");
        }

        // A button drawn by a mostly transparent image (the rotary's pointer bar): pressing darkens the
        // bar, and the page beside it shows through unchanged.
        function test_buttonImage() {
            var view = make("zunet_button", 'x="0" y="0" width="0.25" height="0.375" function="mute"'
                            + ' offImageResourceId="default_rotary_pointer_0" onImageResourceId="default_rotary_pointer_0"');
            compare([view.width, view.height], [100, 150]);
            var images = looks(view, 20, 140, 50);
            changed(images, 50, 50, "the image's bar");
            unchanged(images, 20, 50, "white", "beside the bar");
            unchanged(images, 80, 110, "white", "below the bar");
        }

        // The track's rail keeps its green; pressed, the rail and the knob take the overlay colour,
        // the space between the track's marks does not.
        function test_faderTrack() {
            var view = make("zunet_fader", 'x="0.1" y="0.1" width="0.1" height="0.6" showFaderScale="off"');
            compare([view.x, view.y, view.width, view.height], [40, 40, 40, 240]);
            view.cppWidget.value = 1;
            var images = looks(view, 20, 200, 50);
            Pixels.expect(this, images[0], 60, 220, root.green, 12, "the rail as drawn");
            changed(images, 60, 220, "the rail");
            changed(images, 45, 48, "the knob");
            unchanged(images, 50, 184, "white", "between the marks");
        }

        // The dial's arc keeps its green; pressed, the pointer takes the overlay colour, the dial
        // around it does not.
        function test_rotaryDial() {
            var view = make("zunet_rotary", 'x="0.25" y="0.25" width="0.25" height="0.25"');
            compare([view.x, view.y, view.width, view.height], [100, 100, 100, 100]);
            view.cppWidget.value = 0.5;
            var images = looks(view, 50, 90, 50);
            Pixels.expect(this, images[0], 150, 110, root.green, 12, "the arc as drawn");
            changed(images, 150, 135, "the pointer");
            unchanged(images, 150, 165, "#404040", "the dial below the pointer");
        }

        // A wide image as the dial of a square rotary is fitted, not stretched: page above and below.
        function test_rotaryAspect() {
            var view = make("zunet_rotary", 'x="0.25" y="0.25" width="0.25" height="0.25"'
                            + ' offImageResourceId="default_btn_on_0"');
            var image;
            tryVerify(function() {
                image = grabImage(root);
                return Pixels.near(Pixels.at(image, 150, 150), root.green, 12);
            }, 3000, "the dial image drawn");
            Pixels.expect(this, image, 150, 112, "white", 8, "above the fitted image");
            Pixels.expect(this, image, 150, 188, "white", 8, "below the fitted image");
        }
    }
}
