import QtQuick 2.15
import "."

// An image of the configuration or of the built-in set, tinted with `colour` where the configuration
// calls the id recolourable. The image provider tints it, once per image, colour and size: views
// of the same image, colour and size share one pixmap and texture, and the view is a plain image
// (a shader layer per view was more than thousands of widgets could afford). Drawn small at first
// and again at its size a random moment later (DeferredSize), so that a page of many images does
// not render them all at once, and never larger than the window: a widget many pages wide would
// otherwise render (and hold) an image of its whole size. While `overlaid`, the image's own shape in
// `overlayColour` lies over it (the pressed look), served by the provider as well and made only
// while shown. The image is the view's item itself: every item costs each of thousands of views.
Image {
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

    // For DeferredSize.
    property size renderedSize: Qt.size(100, 100)
    property real sizeDue: -1
    readonly property bool mayLieTurned: false

    property Item overlay: null

    // For the widget's signal that the image behind its id changed.
    function reload() {
        imagePostfix += ":";
    }

    // "#aarrggbb" or "#rrggbb" without the hash, which would start a fragment of the URL.
    function hex(colour) {
        return String(colour).slice(1);
    }

    objectName: "image"
    source: baseSource + (recolourable ? ":recolour=" + hex(colour) + "," + hex(matchColour) : "")
    sourceSize: renderedSize
    fillMode: fit ? Image.PreserveAspectFit : Image.Stretch
    smooth: true

    onWidthChanged: DeferredSize.request(recolourableImage)
    onHeightChanged: DeferredSize.request(recolourableImage)
    onOverlaidChanged: {
        if (overlaid && !overlay) {
            overlay = Qt.createComponent("qrc:/Widgets/ImageOverlay.qml").createObject(recolourableImage,
                                                                                     { "image": recolourableImage });
        } else if (!overlaid && overlay) {
            // Hidden at once: the destruction waits for the event loop, and a frame may come first.
            overlay.visible = false;
            overlay.destroy();
            overlay = null;
        }
    }
}
