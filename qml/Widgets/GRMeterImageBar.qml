import QtQuick 2.15
import QtGraphicalEffects 1.12
import ZUQml 1.0

// The image form of a gain-reduction meter's bar: the image, darkened while the processor is out, and
// the level's cover drawn through the image so that it takes the image's shape.
Item {
    id: imageBar

    property Item meter: null

    Image {
        id: image

        objectName: "image"
        anchors.fill: parent
        source: imageBar.meter ? "image://imageProvider/" + imageBar.meter.imageIdentifier + imageBar.meter.imageIdentifierPostfix : ""
        // Never larger than a large screen, however large the widget.
        sourceSize: Qt.size(Math.max(1, Math.min(4096, width)), Math.max(1, Math.min(4096, height)))
        fillMode: Image.Stretch
    }

    Rectangle {
        objectName: "offShade"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.8)
        visible: imageBar.meter ? !imageBar.meter.isOn : true
    }

    MeterClipItem {
        id: cover

        anchors.fill: parent
        visible: false
        widget: imageBar.meter ? imageBar.meter.cppWidget : null
        levelScale: -256
        minDb: imageBar.meter ? imageBar.meter.minDb * 256 : -18 * 256
        maxDb: imageBar.meter ? imageBar.meter.maxDb * 256 : 7 * 256
        color: Qt.rgba(0, 0, 0, 0.9)
        invertY: true
    }

    OpacityMask {
        objectName: "coverMask"
        anchors.fill: parent
        source: cover
        maskSource: image
    }
}
