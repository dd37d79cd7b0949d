import QtQuick 2.15
import "qrc:/WidgetBase"
import "."

// A lamp: its state's colour, or its state's image tinted with that colour where the configuration
// calls the image recolourable, and a caption under it. It takes no presses.
WidgetBase {
    id: led

    objectName: "zuNetLed"
    defaultWidthFraction: 0.05
    defaultHeightFraction: 0.05

    readonly property bool value: cppWidget ? cppWidget.value > 0 : false
    readonly property color onColour: cppWidget ? cppWidget.onColour : "transparent"
    readonly property color offColour: cppWidget ? cppWidget.offColour : "#D7D6D5"
    readonly property string imageOffIdentifier: cppWidget ? cppWidget.imageOffIdentifier : "default_led_off_0"
    readonly property string imageOnIdentifier: cppWidget ? cppWidget.imageOnIdentifier : "default_led_on_0"
    readonly property bool hasOffImageSet: imageOffIdentifier !== "_basic" && imageOffIdentifier !== ""
    readonly property bool hasOnImageSet: imageOnIdentifier !== "_basic" && imageOnIdentifier !== ""
    readonly property real cornerRadius: cppWidget ? cppWidget.cornerRadius : 0.1
    readonly property string text: cppWidget ? cppWidget.text : ""
    readonly property string textFont: cppWidget ? cppWidget.textFont : "lato"
    readonly property color textColour: cppWidget ? cppWidget.textColour : "black"
    readonly property string fontFamily: WidgetFonts.family(textFont)

    readonly property color stateColour: value ? onColour : offColour
    readonly property bool stateImageSet: value ? hasOnImageSet : hasOffImageSet

    Rectangle {
        objectName: "ledFace"
        x: led.contentX
        y: led.contentY
        width: led.contentWidth
        height: led.contentHeight
        radius: led.cornerRadius * width
        color: led.stateColour
        visible: !led.stateImageSet
    }

    // Both images stay made, so that a flashing lamp never waits for one to load.
    RecolourableImage {
        id: offImage

        objectName: "ledOffImage"
        x: led.contentX
        y: led.contentY
        width: led.contentWidth
        height: led.contentHeight
        visible: !led.value && led.hasOffImageSet
        imageIdentifier: led.hasOffImageSet ? led.imageOffIdentifier : "_default"
        colour: led.offColour
    }

    RecolourableImage {
        id: onImage

        objectName: "ledOnImage"
        x: led.contentX
        y: led.contentY
        width: led.contentWidth
        height: led.contentHeight
        visible: led.value && led.hasOnImageSet
        imageIdentifier: led.hasOnImageSet ? led.imageOnIdentifier : "_default"
        colour: led.onColour
    }

    Connections {
        target: led.cppWidget
        function onOffImageChanged() { offImage.reload(); }
        function onOnImageChanged() { onImage.reload(); }
    }

    Caption {
        objectName: "caption"
        x: led.contentX
        y: led.contentY + led.contentHeight
        width: led.contentWidth
        visible: led.text !== ""
        text: visible ? led.text : ""
        color: led.textColour
        fontFamily: led.fontFamily
        pixelSize: 0.3 * Math.min(led.contentWidth, led.contentHeight)
        horizontalAlignment: Text.AlignHCenter
    }
}
