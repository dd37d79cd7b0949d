import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.2
import "qrc:/Widgets"

// Images drawn small first and at their shown size a moment later share one timer: none holds a
// timer of its own, each reaches its last size once, an image gone while it waits is skipped, and
// a recolourable image's pressed overlay exists only while pressed. Any QML warning fails the run.
Item {
    id: root

    width: 400
    height: 300

    Component {
        id: selectorImage

        SourceSelectorImage {
            source: "image://imageProvider/default_btn_on_0"
        }
    }

    Component {
        id: recolourableImage

        RecolourableImage {
            imageIdentifier: "default_btn_on_0"
        }
    }

    TestCase {
        name: "DeferredSize"
        when: windowShown

        function make(component, count) {
            var images = [];
            for (var i = 0; i < count; ++i)
                images.push(createTemporaryObject(component, root, { x: i % 10, width: 20 + i, height: 10 + 2 * i }));
            return images;
        }

        function settled() {
            return !DeferredSize.timer.running && DeferredSize.pending.count === 0;
        }

        function test_eachAtItsSizeThroughOneTimer_data() {
            return [
                { tag: "source selector image", component: selectorImage },
                { tag: "recolourable image", component: recolourableImage },
            ];
        }

        function test_eachAtItsSizeThroughOneTimer(data) {
            var images = make(data.component, 60);
            for (var i = 0; i < images.length; ++i) {
                compare(images[i].sourceSize, Qt.size(100, 100), "small at first");
                compare(images[i].resources.length, 0, "no timer of its own");
                compare(images[i].children.length, 0, "no overlay while not pressed");
            }
            verify(DeferredSize.timer.running);
            for (var j = 0; j < images.length; ++j)
                tryCompare(images[j], "sourceSize", Qt.size(20 + j, 10 + 2 * j), 5000);
            tryVerify(settled, 1000, "the timer stops with nothing left to do");
        }

        // A size changed while it waits moves its moment: the image is rendered at the last size.
        function test_lastSizeWins() {
            var image = make(selectorImage, 1)[0];
            image.width = 150;
            image.height = 60;
            image.width = 120;
            tryCompare(image, "sourceSize", Qt.size(120, 60), 5000);
            tryVerify(settled, 1000);
            compare(image.sourceSize, Qt.size(120, 60));
        }

        // Never larger than the window, side by side.
        function test_heldToTheWindow() {
            var image = make(selectorImage, 1)[0];
            image.width = 3 * root.Window.width;
            image.height = 10;
            tryCompare(image, "sourceSize", Qt.size(root.Window.width, 10), 5000);
        }

        function test_goneWhileWaiting() {
            var images = make(selectorImage, 20);
            for (var i = 0; i < images.length; i += 2)
                images[i].destroy();
            wait(0);
            for (var j = 1; j < images.length; j += 2)
                tryCompare(images[j], "sourceSize", Qt.size(20 + j, 10 + 2 * j), 5000);
            tryVerify(settled, 1000);
        }

        function test_overlayOnlyWhilePressed() {
            var image = make(recolourableImage, 1)[0];
            compare(image.overlay, null);
            image.overlaid = true;
            verify(image.overlay !== null);
            compare(image.overlay.parent, image);
            compare(String(image.overlay.source).toLowerCase(), "image://imageprovider/default_btn_on_0:silhouette=33000000");
            compare([image.overlay.width, image.overlay.height], [image.width, image.height]);
            tryCompare(image, "sourceSize", Qt.size(20, 10), 5000);
            compare(image.overlay.sourceSize, image.sourceSize);
            image.overlaid = false;
            compare(image.overlay, null);
            wait(0);
            compare(image.children.length, 0);
            // Gone while pressed: the overlay goes with it, quietly.
            image.overlaid = true;
            verify(image.overlay !== null);
            image.destroy();
            wait(0);
        }
    }
}
