import QtQuick 2.15
import QtQuick.Window 2.15

// An image of the configuration or of the built-in set, tinted with `colour` where the configuration
// calls the id recolourable. The image provider tints it, once per image, colour and size: views
// of the same image, colour and size share one pixmap and texture, and the view is a plain image
// (a shader layer per view was more than thousands of widgets could afford). Drawn small at first
// and again at its size a random moment later, so that a page of many images does not render them
// all at once. Never rendered larger than the window: a widget many pages wide would otherwise
// render (and hold) an image of its whole size. While `overlaid`, the image's own shape in
// `overlayColour` lies over it (the pressed look), served by the provider as well.
Item {
    id: recolourableImage

    property string imageIdentifier: "_default"
    property color colour: "#D7D6D5"
    // False for images drawn as they are, recolourable or not (a fader's track, a rotary's dial).
    property bool tinted: true
    // Fitted into the item with its proportions kept, rather than stretched over it.
    property bool fit: false
    property bool overlaid: false
    property color overlayColour: Qt.rgba(0, 0, 0, 0.2)
    // Grows by one ":" whenever the image behind the id changes, so the provider is asked again.
    property string imagePostfix: ""
    readonly property bool recolourable: {
        imagePostfix; // re-asked when the image itself changes
        var config = _application.currentConfig;
        return tinted && config ? config.isImageRecolourable(imageIdentifier) : false;
    }
    // The colour inside the image that the tint replaces.
    readonly property color matchColour: {
        imagePostfix; // asked again when the image itself changes
        var config = _application.currentConfig;
        return recolourable && config ? config.getRecolourableColour(imageIdentifier) : "white";
    }

    // The image's address before any tint or overlay.
    readonly property string baseSource: "image://imageProvider/" + imageIdentifier + imagePostfix
                                         + (fit ? ":preserveAspectFit" : "")

    // For the widget's signal that the image behind its id changed.
    function reload() {
        imagePostfix += ":";
    }

    // "#aarrggbb" or "#rrggbb" without the hash, which would start a fragment of the URL.
    function hex(colour) {
        return String(colour).slice(1);
    }

    Image {
        id: image

        objectName: "image"
        anchors.fill: parent
        source: recolourableImage.baseSource
                + (recolourableImage.recolourable
                   ? ":recolour=" + recolourableImage.hex(recolourableImage.colour) + ","
                     + recolourableImage.hex(recolourableImage.matchColour)
                   : "")
        sourceSize: Qt.size(100, 100)
        fillMode: recolourableImage.fit ? Image.PreserveAspectFit : Image.Stretch
        smooth: true

        onWidthChanged: resizeTimer.restart()
        onHeightChanged: resizeTimer.restart()

        Timer {
            id: resizeTimer

            interval: 1000 * Math.random()
            onTriggered: {
                var window = image.Window;
                if (image.width > 0 && image.height > 0 && window.width > 0 && window.height > 0)
                    image.sourceSize = Qt.size(Math.min(image.width, window.width),
                                               Math.min(image.height, window.height));
            }
        }
    }

    // Made only while shown: a page of controls holds no overlay images until one is pressed.
    Loader {
        objectName: "overlayLoader"
        anchors.fill: parent
        active: recolourableImage.overlaid
        sourceComponent: Image {
            objectName: "overlay"
            source: recolourableImage.baseSource + ":silhouette=" + recolourableImage.hex(recolourableImage.overlayColour)
            sourceSize: image.sourceSize
            fillMode: image.fillMode
            smooth: true
        }
    }
}
