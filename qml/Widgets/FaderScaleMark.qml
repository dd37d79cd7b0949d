import QtQuick 2.15

// A fader's scale mark in its upright frame: a line across the track where the knob's centre stands
// at the mark's gain, and the mark's label right of the track (below it when turned), upright to
// the reader. The line is the mark's own item and the label its child: every item costs each of
// thousands of views.
Rectangle {
    property Item fader
    // The widget's mark: its `label` and its `ratio` of the travel. Gone with the widget's list.
    property QtObject mark

    readonly property real centre: fader.travel * (1 - (mark ? mark.ratio : 0)) + fader.knobLength / 2

    objectName: "scaleMark"
    width: fader.breadth
    height: 2
    y: centre - 1
    color: fader.textColour

    Text {
        objectName: "scaleLabel"
        x: parent.width
        y: 1 - height / 2
        rotation: fader.horizontal ? -90 : 0
        text: mark ? mark.label : ""
        color: fader.textColour
        font.family: fader.fontFamily
        font.pixelSize: Math.max(1, 0.03 * fader.length)
    }
}
