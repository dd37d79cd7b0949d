import QtQuick 2.15
import ZUQml 1.0
import "qrc:/WidgetBase"
import "."

// A bar meter: the unit's level as a bar from the quiet end up to the level, upright or on its side,
// drawn as a gradient or as an image, with a dB scale beside it and a label below. A dark cover hides
// the bar above the level. Levels run from -40 dB (empty) to +18 dB (full).
WidgetBase {
    id: zuNetMeter

    readonly property real minDb: -40
    readonly property real maxDb: 18

    readonly property string imageIdentifier: cppWidget ? cppWidget.imageIdentifier : "_basic"
    readonly property bool showMeterScale: cppWidget ? cppWidget.showMeterScale : true
    readonly property color textColour: cppWidget ? cppWidget.textColour : "black"
    readonly property string orientation: cppWidget ? cppWidget.orientation : "vertical"
    readonly property bool horizontal: orientation !== "vertical"
    readonly property real orientationRotation: horizontal ? 90 : 0
    readonly property real meterRadius: cppWidget ? cppWidget.meterRadius : 0.2
    readonly property string caption: cppWidget ? cppWidget.text : ""
    readonly property string fontFamily: WidgetFonts.family(cppWidget ? cppWidget.textFont : "lato")
    readonly property bool gradientBar: imageIdentifier === "_basic"
    readonly property bool melvar: _application.melvarBuild === true
    // Grows by one ":" whenever the image behind the id changes, so the provider is asked again.
    property string imagePostfix: ""
    property Item imageBar: null

    // Where a level lies along the bar, from the loud end: +18 dB at 0, -40 dB at 1.
    function fraction(db) {
        return 1 - (db - minDb) / (maxDb - minDb);
    }

    // The image bar in place of the gradient, made only for a meter that shows an image: no loader
    // item in every meter for the few that do.
    function followImageBar() {
        if (!gradientBar && !imageBar) {
            imageBar = imageBarComponent.createObject(bar);
        } else if (gradientBar && imageBar) {
            imageBar.visible = false;
            imageBar.destroy();
            imageBar = null;
        }
    }

    // Full without a widget.
    function showFullWithoutWidget() {
        if (!cppWidget)
            meterClipRectangle.currentDb = maxDb * 256;
    }

    objectName: "zuNetMeter"
    defaultWidthFraction: 0.025
    defaultHeightFraction: 0.3

    onCppWidgetChanged: showFullWithoutWidget()
    onGradientBarChanged: followImageBar()
    Component.onCompleted: {
        showFullWithoutWidget();
        followImageBar();
    }

    Connections {
        target: zuNetMeter.cppWidget
        ignoreUnknownSignals: true

        function onImageChanged() {
            zuNetMeter.imagePostfix += ":";
        }
    }

    // The bar laid out upright, then turned a quarter clockwise about its top-left corner when
    // horizontal: the loud end is then at the right.
    Item {
        id: bar

        objectName: "bar"
        x: zuNetMeter.contentX + (zuNetMeter.horizontal ? zuNetMeter.contentWidth : 0)
        y: zuNetMeter.contentY
        width: zuNetMeter.horizontal ? zuNetMeter.contentHeight : zuNetMeter.contentWidth
        height: zuNetMeter.horizontal ? zuNetMeter.contentWidth : zuNetMeter.contentHeight
        rotation: zuNetMeter.orientationRotation
        transformOrigin: Item.TopLeft

        Rectangle {
            id: gradientRectangle

            objectName: "gradientBar"
            anchors.fill: parent
            visible: zuNetMeter.gradientBar
            radius: Math.max(0, width * zuNetMeter.meterRadius)
            border.width: 1
            border.color: "black"
            gradient: zuNetMeter.melvar ? MeterGradients.secondBrand : MeterGradients.standard
        }

        // Over the gradient bar, the part above the level.
        MeterClipItem {
            id: meterClipRectangle

            objectName: "meterClip"
            anchors.fill: parent
            visible: gradientRectangle.visible
            radius: gradientRectangle.visible ? gradientRectangle.radius : 0
            color: Qt.rgba(0, 0, 0, 0.8)
            minDb: zuNetMeter.minDb * 256
            maxDb: zuNetMeter.maxDb * 256
            // The level follows the widget's value in C++: no binding evaluated per level.
            widget: zuNetMeter.gradientBar ? zuNetMeter.cppWidget : null
            levelScale: 256
        }
    }

    // The scale's marks at +10, 0, -10 and -20 dB in one item over the bar, listed only while
    // the scale shows.
    ScaleItem {
        objectName: "scale"
        x: zuNetMeter.contentX
        y: zuNetMeter.contentY
        width: zuNetMeter.contentWidth
        height: zuNetMeter.contentHeight
        visible: zuNetMeter.showMeterScale
        style: ScaleItem.Meter
        horizontal: zuNetMeter.horizontal
        span: zuNetMeter.horizontal ? zuNetMeter.contentWidth : zuNetMeter.contentHeight
        labels: zuNetMeter.showMeterScale ? ["10", " 0", "10", "20"] : []
        ratios: [1 - zuNetMeter.fraction(10), 1 - zuNetMeter.fraction(0), 1 - zuNetMeter.fraction(-10),
                 1 - zuNetMeter.fraction(-20)]
        color: zuNetMeter.textColour
        fontFamily: zuNetMeter.fontFamily
        pixelSize: Math.max(1, 0.03 * (zuNetMeter.horizontal ? zuNetMeter.contentWidth : zuNetMeter.contentHeight))
    }

    Component {
        id: imageBarComponent

        MeterImageBar {
            objectName: "imageBar"
            anchors.fill: parent
            imageIdentifier: zuNetMeter.imageIdentifier
            imagePostfix: zuNetMeter.imagePostfix
            widget: zuNetMeter.cppWidget
            levelScale: 256
            minDb: zuNetMeter.minDb * 256
            maxDb: zuNetMeter.maxDb * 256
            levelWithoutWidget: zuNetMeter.maxDb * 256
            coverColour: Qt.rgba(0, 0, 0, 0.8)
        }
    }

    Caption {
        objectName: "label"
        // Over the scale.
        z: 1
        x: zuNetMeter.contentX + (zuNetMeter.contentWidth - width) / 2
        y: zuNetMeter.contentY + zuNetMeter.contentHeight + (zuNetMeter.horizontal ? 0.02 * zuNetMeter.contentWidth : 0)
        text: zuNetMeter.caption
        color: zuNetMeter.textColour
        fontFamily: zuNetMeter.fontFamily
        pixelSize: 0.7 * (zuNetMeter.horizontal ? zuNetMeter.contentHeight : zuNetMeter.contentWidth)
    }
}
