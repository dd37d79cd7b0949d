import QtQuick 2.15

// A recolourable image's own shape in its `overlayColour` over it (the pressed look), served by the
// image provider at the image's rendered size; made only while shown.
Image {
    property Image image

    objectName: "overlay"
    anchors.fill: parent
    source: image.baseSource + ":silhouette=" + image.hex(image.overlayColour)
    sourceSize: image.sourceSize
    fillMode: image.fillMode
    smooth: true
}
