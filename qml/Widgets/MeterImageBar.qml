import QtQuick 2.15
import QtQuick.Window 2.15
import ZUQml 1.0

// A meter's bar drawn as an image of the configuration, upright in its own frame: the image, and over
// it the cover beyond the level in the image's own shape, that is the image's silhouette in the
// cover's colour cut at the level. The image provider makes both, once per image, colour and size, and
// views of one image and size share them: no view masks or layers anything of its own. The image is
// rendered small at first and at the bar's size (never larger than the window) a random moment after
// the bar's size last changed, so that many meters resized together spread that work over a second.
Item {
    id: imageBar

    property string imageIdentifier: "_default"
    // Grows by one ":" whenever the image behind the id changes, so the provider is asked again.
    property string imagePostfix: ""
    // The widget whose `value`, times `levelScale`, is the level, against `minDb`..`maxDb` (all in
    // 1/256 dB steps, as MeterClipItem takes them).
    property QtObject widget: null
    property real levelScale: 256
    property int minDb: -7680
    property int maxDb: 4608
    // The level shown while there is no widget.
    property int levelWithoutWidget: 0
    // The cover reaches down from the loud end at the top or, inverted, up from the bottom.
    property bool invertY: false
    property color coverColour: Qt.rgba(0, 0, 0, 0.8)
    // The size both images are rendered at.
    property size renderedSize: Qt.size(100, 100)
    // Never rendered larger than this without a window to measure.
    readonly property int largestSide: 4096

    readonly property string source: "image://imageProvider/" + imageIdentifier + imagePostfix

    // "#aarrggbb" or "#rrggbb" without the hash, which would start a fragment of the URL.
    function hex(colour) {
        return String(colour).slice(1);
    }

    // The bar's size, within the window's larger side (the bar may lie turned in it).
    function renderAtItsSize() {
        if (!(width > 0 && height > 0))
            return;
        var window = imageBar.Window;
        var side = window.width > 0 && window.height > 0 ? Math.max(window.width, window.height) : largestSide;
        renderedSize = Qt.size(Math.max(1, Math.ceil(Math.min(width, side))), Math.max(1, Math.ceil(Math.min(height, side))));
    }

    function showLevelWithoutWidget() {
        if (!widget)
            level.currentDb = levelWithoutWidget;
    }

    onWidthChanged: sizeTimer.restart()
    onHeightChanged: sizeTimer.restart()
    onWidgetChanged: showLevelWithoutWidget()
    Component.onCompleted: {
        showLevelWithoutWidget();
        sizeTimer.restart();
    }

    Timer {
        id: sizeTimer

        interval: 1000 * Math.random()
        onTriggered: imageBar.renderAtItsSize()
    }

    Image {
        objectName: "barImage"
        anchors.fill: parent
        source: imageBar.source
        sourceSize: imageBar.renderedSize
        fillMode: Image.Stretch
    }

    // Works out where the cut lies from the widget's level in C++; draws nothing itself.
    MeterClipItem {
        id: level

        objectName: "level"
        anchors.fill: parent
        visible: false
        widget: imageBar.widget
        levelScale: imageBar.levelScale
        minDb: imageBar.minDb
        maxDb: imageBar.maxDb
        invertY: imageBar.invertY
    }

    Item {
        objectName: "imageCover"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: imageBar.invertY ? undefined : parent.top
        anchors.bottom: imageBar.invertY ? parent.bottom : undefined
        height: level.clipHeight
        clip: true

        Image {
            objectName: "coverImage"
            anchors.top: imageBar.invertY ? undefined : parent.top
            anchors.bottom: imageBar.invertY ? parent.bottom : undefined
            width: imageBar.width
            height: imageBar.height
            source: imageBar.source + ":silhouette=" + imageBar.hex(imageBar.coverColour)
            sourceSize: imageBar.renderedSize
            fillMode: Image.Stretch
        }
    }
}
