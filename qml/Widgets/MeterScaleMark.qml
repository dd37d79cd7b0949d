import QtQuick 2.15

// A bar meter's scale mark: a line across the bar at `db` and its magnitude `label` beside it, right
// of the bar or below it when the meter lies on its side. The line is the mark's own item and the
// text its child: every item costs each of thousands of views.
Rectangle {
    property Item meter
    property real db
    property string label

    readonly property real along: meter.fraction(db)

    objectName: "scaleMark"
    x: meter.contentX + (meter.horizontal ? meter.contentWidth - meter.contentWidth * along : 0)
    y: meter.contentY + (meter.horizontal ? 0 : meter.contentHeight * along)
    width: meter.horizontal ? 1 : meter.contentWidth
    height: meter.horizontal ? meter.contentHeight : 1
    color: meter.textColour

    Text {
        objectName: "scaleText"
        x: meter.horizontal ? -width / 2 : parent.width
        y: meter.horizontal ? parent.height : -font.pixelSize / 2
        text: label
        color: meter.textColour
        font.family: meter.fontFamily
        font.pixelSize: Math.max(1, 0.03 * (meter.horizontal ? meter.contentWidth : meter.contentHeight))
    }
}
