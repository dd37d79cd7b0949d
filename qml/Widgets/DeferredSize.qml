pragma Singleton
import QtQuick 2.15
import QtQuick.Window 2.15

// Images drawn small at first and again at their shown size a random moment (below a second) after
// their size last changed, so that a page of many images does not render them all at once, and
// never larger than their window. One timer serves every such image: a timer of each image's own
// was an object more in each of thousands of views.
//
// An image asks with `request(image)` whenever its size changes; it has `renderedSize` (the size it
// is rendered at, small at first), `sizeDue` (below 0 while nothing is asked) and `mayLieTurned`:
// each side of an upright image is held to the window's side along it, both sides of one that may
// lie turned in its window to the window's larger side; without a window, both to `largestSide`
// (an image made out of the window, as a page's views are, took no other size once it joined).
// `settle(image)` renders a waiting image at its size at once, as its views join the window.
QtObject {
    id: deferredSize

    readonly property int largestSide: 4096
    // The due images are looked at this often, in milliseconds.
    readonly property int tick: 50

    // Slot (due time over `tick`) -> images due in it, in plain script objects: nothing binds to them.
    property var pending: ({ "slots": {}, "count": 0 })

    property Timer timer: Timer {
        interval: deferredSize.tick
        repeat: true
        onTriggered: deferredSize.renderDue()
    }

    function request(image) {
        var waiting = image.sizeDue >= 0;
        image.sizeDue = Date.now() + 1000 * Math.random();
        // One entry an image: a later change only moves its time, and the slot passes it on.
        if (!waiting)
            add(image);
        if (!timer.running)
            timer.start();
    }

    function add(image) {
        var slot = Math.floor(image.sizeDue / tick);
        var slots = pending.slots;
        if (slots[slot] === undefined)
            slots[slot] = [];
        slots[slot].push(image);
        ++pending.count;
    }

    // The window `image` is in, through the root of its tree: a Window of its own on each of
    // thousands of images, each connected to the window's signals, made taking a page down
    // quadratic in its images.
    function windowOf(image) {
        var root = image;
        while (root.parent)
            root = root.parent;
        return root.Window;
    }

    // The size `image` is shown at, within its window; its `renderedSize` while it cannot tell.
    function shownSize(image) {
        var window = windowOf(image);
        var inWindow = window.width > 0 && window.height > 0;
        if (image.mayLieTurned || !inWindow) {
            var side = inWindow ? Math.max(window.width, window.height) : largestSide;
            return Qt.size(Math.max(1, Math.ceil(Math.min(image.width, side))),
                           Math.max(1, Math.ceil(Math.min(image.height, side))));
        }
        return Qt.size(Math.min(image.width, window.width), Math.min(image.height, window.height));
    }

    // Renders `image` at its size now if it waits for one; its turn in the timer then passes.
    function settle(image) {
        if (image.sizeDue < 0)
            return;
        image.sizeDue = -1;
        if (image.width > 0 && image.height > 0)
            image.renderedSize = shownSize(image);
    }

    function renderDue() {
        var now = Date.now();
        var current = Math.floor(now / tick);
        var slots = pending.slots;
        var due = Object.keys(slots).filter(function(slot) { return Number(slot) <= current; });
        for (var s = 0; s < due.length; ++s) {
            var images = slots[due[s]];
            delete slots[due[s]];
            pending.count -= images.length;
            for (var i = 0; i < images.length; ++i) {
                var image = images[i];
                // Gone meanwhile: its properties read as nothing.
                if (!image || typeof image.sizeDue !== "number")
                    continue;
                if (image.sizeDue > now) {
                    add(image);
                    continue;
                }
                image.sizeDue = -1;
                if (image.width > 0 && image.height > 0)
                    image.renderedSize = shownSize(image);
            }
        }
        if (pending.count === 0)
            timer.stop();
    }
}
