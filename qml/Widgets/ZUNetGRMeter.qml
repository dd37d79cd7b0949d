import QtQuick 2.15
import ZUQml 1.0
import "qrc:/WidgetBase"

// A gain-reduction meter: a bar, red while the processor is in and grey while it is out, or an image,
// darkened while out, covered from its quiet end up to the reduction: 0 dB of reduction (a level of
// 18) covers it all, 25 dB none. Two marks at 10 and 20 dB and a label below. Turned, the bar lies on
// its side with the reduction growing from the right.
WidgetBase {
    id: grMeter

    objectName: "zuNetGRMeter"
    defaultWidthFraction: 0.025
    defaultHeightFraction: 0.3

    readonly property bool isOn: cppWidget ? cppWidget.isOn : false
    // The range of the widget's level shown, in dB: a reduction of 25 dB to none.
    readonly property int minDb: -18
    readonly property int maxDb: 7
    readonly property string imageIdentifier: cppWidget ? cppWidget.imageIdentifier : "_basic"
    // Grows by one ":" whenever the image behind the id changes, so the provider is asked again.
    property string imagePostfix: ""
    readonly property bool showMeterScale: cppWidget ? cppWidget.showMeterScale : true
    readonly property color textColour: cppWidget ? cppWidget.textColour : "black"
    readonly property string orientation: cppWidget ? cppWidget.orientation : "vertical"
    readonly property bool horizontal: orientation !== "vertical"
    readonly property real orientationRotation: horizontal ? 90 : 0
    readonly property bool plainBar: imageIdentifier === "_basic"
    // The bar in its own frame, upright: turned, the content's width and height exchange.
    readonly property real barWidth: horizontal ? contentHeight : contentWidth
    readonly property real barHeight: horizontal ? contentWidth : contentHeight
    readonly property real barRadius: barWidth * (cppWidget ? cppWidget.meterRadius : 0.2)
    readonly property string caption: cppWidget ? cppWidget.text : ""
    readonly property string fontFamily: WidgetFonts.family(cppWidget ? cppWidget.textFont : "lato")

    // Where a level (dB, on the scale of minDb and maxDb) lies along the content: from the top when
    // upright, from the left when turned.
    function levelPosition(level) {
        var share = 1 - (level - minDb) / (maxDb - minDb);
        return horizontal ? contentWidth - contentWidth * share : contentHeight * share;
    }

    Connections {
        target: grMeter.cppWidget
        ignoreUnknownSignals: true

        function onImageChanged() {
            grMeter.imagePostfix += ":";
        }
    }

    Item {
        id: bar

        objectName: "bar"
        x: grMeter.contentX + (grMeter.horizontal ? grMeter.contentWidth : 0)
        y: grMeter.contentY
        width: grMeter.barWidth
        height: grMeter.barHeight
        transformOrigin: Item.TopLeft
        rotation: grMeter.orientationRotation

        Rectangle {
            objectName: "plainBar"
            anchors.fill: parent
            visible: grMeter.plainBar
            radius: grMeter.barRadius
            border.width: 1
            border.color: "black"
            color: grMeter.isOn ? "red" : "grey"
        }

        // Made only for an image.
        Loader {
            objectName: "imageBar"
            anchors.fill: parent
            active: !grMeter.plainBar
            sourceComponent: MeterImageBar {
                imageIdentifier: grMeter.imageIdentifier
                imagePostfix: grMeter.imagePostfix
                widget: grMeter.cppWidget
                levelScale: -256
                minDb: grMeter.minDb * 256
                maxDb: grMeter.maxDb * 256
                invertY: true
                coverColour: Qt.rgba(0, 0, 0, 0.9)
            }
        }

        // The image darkened while the processor is out.
        Rectangle {
            objectName: "offShade"
            anchors.fill: parent
            visible: !grMeter.plainBar && !grMeter.isOn
            color: Qt.rgba(0, 0, 0, 0.8)
        }

        MeterClipItem {
            objectName: "cover"
            anchors.fill: parent
            visible: grMeter.plainBar
            widget: grMeter.plainBar ? grMeter.cppWidget : null
            levelScale: -256
            minDb: grMeter.minDb * 256
            maxDb: grMeter.maxDb * 256
            color: Qt.rgba(0, 0, 0, 0.9)
            invertY: true
            radius: grMeter.barRadius
        }
    }

    // The marks at 10 and 20 dB of reduction in one item over the bar, listed only while the scale
    // shows.
    ScaleItem {
        objectName: "scale"
        x: grMeter.contentX
        y: grMeter.contentY
        width: grMeter.contentWidth
        height: grMeter.contentHeight
        visible: grMeter.showMeterScale
        style: ScaleItem.GainReduction
        horizontal: grMeter.horizontal
        span: grMeter.horizontal ? grMeter.contentWidth : grMeter.contentHeight
        labels: grMeter.showMeterScale ? ["10", "20"] : []
        ratios: [(-3 - grMeter.minDb) / (grMeter.maxDb - grMeter.minDb), (-13 - grMeter.minDb) / (grMeter.maxDb - grMeter.minDb)]
        color: grMeter.textColour
        fontFamily: grMeter.fontFamily
        pixelSize: Math.max(1, 0.05 * (grMeter.horizontal ? grMeter.contentWidth : grMeter.contentHeight))
    }

    Caption {
        objectName: "caption"
        x: grMeter.contentX + (grMeter.contentWidth - width) / 2
        y: grMeter.contentY + grMeter.contentHeight + (grMeter.horizontal ? 0.03 * grMeter.width : 0)
        text: grMeter.caption
        visible: text !== ""
        color: grMeter.textColour
        fontFamily: grMeter.fontFamily
        pixelSize: 0.7 * (grMeter.horizontal ? grMeter.contentHeight : grMeter.contentWidth)
    }
}
