import QtQuick 2.15
import "qrc:/WidgetBase"

// A chromatic meter: a lamp in the colour of the unit's level band, a rounded rectangle or the LED
// image (recoloured where the configuration allows), with the label centred on it.
WidgetBase {
    id: zuNetChromaticMeter

    readonly property color meterColor: cppWidget ? cppWidget.meterColor : "lightgreen"
    readonly property string imageOnIdentifier: cppWidget ? cppWidget.imageOnIdentifier : "default_led_on_0"
    readonly property bool hasOnImageSet: imageOnIdentifier !== "_basic"
    readonly property real meterRadius: cppWidget ? cppWidget.meterRadius : 0.1
    readonly property color textColour: cppWidget ? cppWidget.textColour : "black"
    readonly property string caption: cppWidget ? cppWidget.text : ""
    readonly property string fontFamily: WidgetFonts.family(cppWidget ? cppWidget.textFont : "lato")
    readonly property real shorterSide: Math.min(contentWidth, contentHeight)

    objectName: "zuNetChromaticMeter"
    defaultWidthFraction: 0.05
    defaultHeightFraction: 0.05

    Connections {
        target: zuNetChromaticMeter.cppWidget
        ignoreUnknownSignals: true

        function onOnImageChanged() {
            lamp.reload();
        }
    }

    Rectangle {
        objectName: "lampRectangle"
        x: zuNetChromaticMeter.contentX
        y: zuNetChromaticMeter.contentY
        width: zuNetChromaticMeter.contentWidth
        height: zuNetChromaticMeter.contentHeight
        visible: !zuNetChromaticMeter.hasOnImageSet
        radius: Math.max(0, width * zuNetChromaticMeter.meterRadius)
        color: zuNetChromaticMeter.meterColor
    }

    RecolourableImage {
        id: lamp

        objectName: "lampImage"
        x: zuNetChromaticMeter.contentX
        y: zuNetChromaticMeter.contentY
        width: zuNetChromaticMeter.contentWidth
        height: zuNetChromaticMeter.contentHeight
        visible: zuNetChromaticMeter.hasOnImageSet
        imageIdentifier: zuNetChromaticMeter.hasOnImageSet ? zuNetChromaticMeter.imageOnIdentifier : "_default"
        colour: zuNetChromaticMeter.meterColor
    }

    Caption {
        readonly property real margin: 0.05 * zuNetChromaticMeter.shorterSide

        objectName: "label"
        x: zuNetChromaticMeter.contentX + margin
        y: zuNetChromaticMeter.contentY + margin
        width: Math.max(0, zuNetChromaticMeter.contentWidth - 2 * margin)
        height: Math.max(0, zuNetChromaticMeter.contentHeight - 2 * margin)
        text: zuNetChromaticMeter.caption
        color: zuNetChromaticMeter.textColour
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontFamily: zuNetChromaticMeter.fontFamily
        pixelSize: 0.3 * zuNetChromaticMeter.shorterSide
        fitted: true
    }
}
