import QtQuick 2.15
import QtQuick.Window 2.15

// An image of the configuration or of the built-in set, tinted with `colour` where the configuration
// calls the id recolourable. The image provider tints it, once per image, colour and size: views
// of the same image, colour and size share one pixmap and texture, and the view is a plain image
// (a shader layer per view was more than thousands of widgets could afford). Drawn small at first
// and again at its size a random moment later, so that a page of many images does not render them
// all at once. Never rendered larger than the window: a widget many pages wide would otherwise
// render (and hold) an image of its whole size.
Item {
    id: recolourableImage

    property string imageIdentifier: "_default"
    property color colour: "#D7D6D5"
    // Grows by one ":" whenever the image behind the id changes, so the provider is asked again.
    property string imagePostfix: ""
    readonly property bool recolourable: {
        imagePostfix; // re-asked when the image itself changes
        var config = _application.currentConfig;
        return config ? config.isImageRecolourable(imageIdentifier) : false;
    }
    // The colour inside the image that the tint replaces.
    readonly property color matchColour: {
        imagePostfix; // asked again when the image itself changes
        var config = _application.currentConfig;
        return recolourable && config ? config.getRecolourableColour(imageIdentifier) : "white";
    }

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
        source: "image://imageProvider/" + recolourableImage.imageIdentifier + recolourableImage.imagePostfix
                + (recolourableImage.recolourable
                   ? ":recolour=" + recolourableImage.hex(recolourableImage.colour) + ","
                     + recolourableImage.hex(recolourableImage.matchColour)
                   : "")
        sourceSize: Qt.size(100, 100)
        fillMode: Image.Stretch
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
}
