import QtQuick 2.15
import QtQuick.Window 2.15

// An image of a source selector: drawn small at first and again at its shown size a random moment
// after its size last changed, so that a page of selectors does not render all its images at once,
// and never larger than the window.
Image {
    id: image

    sourceSize: Qt.size(100, 100)
    smooth: true

    onWidthChanged: resizeTimer.restart()
    onHeightChanged: resizeTimer.restart()

    Timer {
        id: resizeTimer

        interval: 1000 * Math.random()
        onTriggered: {
            var window = image.Window;
            if (image.width > 0 && image.height > 0 && window.width > 0 && window.height > 0)
                image.sourceSize = Qt.size(Math.min(image.width, window.width), Math.min(image.height, window.height));
        }
    }
}
