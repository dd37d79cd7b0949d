import QtQuick 2.15
import "qrc:/WidgetBase"
import "."

// One line from the unit: a channel's name or level framed in the channel's colour, or a scene's name,
// shrunk to fit.
WidgetBase {
    id: zuNetTextWidget

    objectName: "zuNetTextWidget"
    defaultWidthFraction: 0.2
    defaultHeightFraction: 0.15

    property int minFontSize: 1

    readonly property string text: cppWidget ? cppWidget.text : ""
    readonly property color textColour: cppWidget ? cppWidget.textColour : "black"
    readonly property color backgroundColour: cppWidget ? cppWidget.backgroundColour : "transparent"
    readonly property color frameColour: !cppWidget ? "darkgrey"
                                                    : cppWidget.showChannelColour ? cppWidget.channelColour
                                                                                  : "transparent"
    readonly property string textFont: cppWidget ? cppWidget.textFont : "lato"
    readonly property string fontFamily: WidgetFonts.family(textFont)

    Rectangle {
        id: frame

        objectName: "textFrame"
        x: zuNetTextWidget.contentX
        y: zuNetTextWidget.contentY
        width: zuNetTextWidget.contentWidth
        height: zuNetTextWidget.contentHeight
        color: zuNetTextWidget.backgroundColour
        border.color: zuNetTextWidget.frameColour
        border.width: 0.05 * Math.min(width, height)

        FittedText {
            objectName: "text"
            x: 0.05 * frame.width
            y: 0.05 * frame.height
            width: 0.9 * frame.width
            height: 0.9 * frame.height
            // Hidden (on a tab not shown), it holds no text: laid out when it shows.
            text: visible ? zuNetTextWidget.text : ""
            color: zuNetTextWidget.textColour
            fontFamily: zuNetTextWidget.fontFamily
            maximumPixelSize: Math.max(zuNetTextWidget.minFontSize, 0.2 * width)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
