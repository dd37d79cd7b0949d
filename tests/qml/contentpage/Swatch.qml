import QtQuick 2.15
import "qrc:/WidgetBase"
import "qrc:/Widgets"

// A test view: fills its place with the colour named after the colon of its widget's type
// ("swatch:#d02010"). After a second colon, "below" draws a tail of that colour under its place, as
// a caption draws under a fader; "image" holds an item that takes its rendered size from
// DeferredSize as the widgets' images do.
WidgetBase {
    id: swatch

    readonly property var parts: widgetType.split(":")
    readonly property color colour: parts.length > 1 ? parts[1] : "grey"
    readonly property string extra: parts.length > 2 ? parts[2] : ""

    objectName: "swatch"

    Rectangle {
        x: swatch.contentX
        y: swatch.contentY
        width: swatch.contentWidth
        height: swatch.contentHeight
        color: swatch.colour
    }

    Rectangle {
        objectName: "tail"
        y: swatch.height
        width: swatch.width
        height: swatch.height
        visible: swatch.extra === "below"
        color: swatch.colour
    }

    Item {
        id: image

        // For DeferredSize.
        property size renderedSize: Qt.size(100, 100)
        property real sizeDue: -1
        readonly property bool mayLieTurned: false

        objectName: "image"
        width: swatch.width
        height: swatch.height
        Component.onCompleted: {
            if (swatch.extra === "image")
                DeferredSize.request(image);
        }
    }
}
