import QtQuick 2.15
import "."

// An image of a source selector: drawn small at first and again at its shown size a random moment
// after its size last changed (DeferredSize), so that a page of selectors does not render all its
// images at once, and never larger than the window.
Image {
    id: image

    // For DeferredSize.
    property size renderedSize: Qt.size(100, 100)
    property real sizeDue: -1
    readonly property bool mayLieTurned: false

    sourceSize: renderedSize
    smooth: true

    onWidthChanged: DeferredSize.request(image)
    onHeightChanged: DeferredSize.request(image)
}
