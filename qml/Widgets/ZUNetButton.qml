import QtQuick 2.15
import "qrc:/WidgetBase"
import "."

// A push button: its state's colour or image (off, on, or the alternative "paused" look), a caption,
// and the press gestures with an optional hold time before the press counts.
WidgetBase {
    id: button

    objectName: "zuNetButton"
    defaultWidthFraction: 0.1
    defaultHeightFraction: 0.1

    readonly property bool value: cppWidget ? cppWidget.value > 0 : false
    readonly property bool altValue: cppWidget ? cppWidget.altValue : false
    readonly property color onColour: cppWidget ? cppWidget.onColour : "transparent"
    readonly property color offColour: cppWidget ? cppWidget.offColour : "#D7D6D5"
    readonly property color altColour: cppWidget ? cppWidget.altColour : "#D7D6D5"
    readonly property string imageOffIdentifier: cppWidget ? cppWidget.imageOffIdentifier : "default_btn_off_0"
    readonly property string imageOnIdentifier: cppWidget ? cppWidget.imageOnIdentifier : "default_btn_on_0"
    readonly property string imageAltIdentifier: cppWidget ? cppWidget.imageAltIdentifier : "default_btn_on_0"
    readonly property real cornerRadius: cppWidget ? cppWidget.cornerRadius : 0.1
    readonly property int holdTime: cppWidget ? cppWidget.holdTime : 0
    readonly property string text: cppWidget ? cppWidget.text : ""
    readonly property string textFont: cppWidget ? cppWidget.textFont : "lato"
    readonly property color textColour: cppWidget ? cppWidget.textColour : "black"
    readonly property string fontFamily: WidgetFonts.family(textFont)

    // The state shown: the alternative look wins over on, on over off.
    readonly property color stateColour: altValue ? altColour : value ? onColour : offColour
    readonly property string stateImage: altValue ? imageAltIdentifier : value ? imageOnIdentifier : imageOffIdentifier
    readonly property bool stateImageSet: stateImage !== "_basic" && stateImage !== ""
    readonly property bool down: mouseArea.pressed && mouseArea.containsPress
    // Without a state image: the face in the state's colour and, while pressed, the shade over it,
    // each made only while shown (most buttons show an image, and few are pressed at any time).
    readonly property bool faceShown: !stateImageSet
    readonly property bool shadeShown: down && !stateImageSet
    property Item face: null
    property Item shade: null

    function follow(current, wanted, properties) {
        if (wanted && !current)
            return Qt.createComponent("qrc:/Widgets/ButtonFace.qml").createObject(button, properties);
        // Hidden at once: the destruction waits for the event loop, and a frame may come first.
        if (!wanted && current) {
            current.visible = false;
            current.destroy();
        }
        return wanted ? current : null;
    }

    onFaceShownChanged: face = follow(face, faceShown, {
        "objectName": "buttonFace",
        "button": button,
        "color": Qt.binding(function() { return button.stateColour; })
    })
    onShadeShownChanged: shade = follow(shade, shadeShown, {
        "objectName": "pressedOverlay",
        "button": button,
        "color": Qt.rgba(0, 0, 0, 0.2),
        "z": 0.5
    })

    // One image for the state shown: a toggle changes its id, and the image cache keeps the others.
    RecolourableImage {
        id: image

        objectName: "buttonImage"
        x: button.contentX
        y: button.contentY
        width: button.contentWidth
        height: button.contentHeight
        visible: button.stateImageSet
        imageIdentifier: button.stateImageSet ? button.stateImage : "_default"
        colour: button.stateColour
        // Pressed, the image darkens where it is drawn, not over the rest of the button.
        overlaid: button.down && button.stateImageSet
        overlayColour: Qt.rgba(0, 0, 0, 0.2)
    }

    // Only the second family has an alternative image; the first has no such signal.
    Connections {
        target: button.cppWidget
        ignoreUnknownSignals: true
        function onOffImageChanged() { image.reload(); }
        function onOnImageChanged() { image.reload(); }
        function onAltImageChanged() { image.reload(); }
    }

    Caption {
        objectName: "caption"
        // Over the face and its shade, which are made after it.
        z: 1
        readonly property real margin: 0.05 * Math.min(button.contentWidth, button.contentHeight)
        x: button.contentX + margin
        y: button.contentY + margin
        width: Math.max(0, button.contentWidth - 2 * margin)
        height: Math.max(0, button.contentHeight - 2 * margin)
        visible: button.text !== ""
        text: visible ? button.text : ""
        color: button.textColour
        fontFamily: button.fontFamily
        pixelSize: 0.3 * Math.min(button.contentWidth, button.contentHeight)
        fitted: true
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Timer {
        id: holdTimer

        interval: Math.max(1, button.holdTime)
        onTriggered: {
            if (!button.cppWidget)
                return;
            button.cppWidget.pressed();
            button.cppWidget.clicked();
        }
    }

    MouseArea {
        id: mouseArea

        objectName: "buttonMouseArea"
        z: 1
        x: button.contentX
        y: button.contentY
        width: button.contentWidth
        height: button.contentHeight
        enabled: button.runner && !(button.cppWidget && button.cppWidget.disabled)

        onPressed: {
            if (button.holdTime > 0)
                holdTimer.restart();
            else if (button.cppWidget)
                button.cppWidget.pressed();
        }
        // A press that leaves the button is no hold.
        onContainsPressChanged: {
            if (!containsPress)
                holdTimer.stop();
        }
        onReleased: function(mouse) {
            holdTimer.stop();
            if (!button.cppWidget)
                return;
            button.cppWidget.released();
            // A release outside the button is no click.
            var inside = mouse.x >= 0 && mouse.y >= 0 && mouse.x < width && mouse.y < height;
            if (inside && button.holdTime <= 0)
                button.cppWidget.clicked();
        }
        onCanceled: holdTimer.stop()
    }
}
