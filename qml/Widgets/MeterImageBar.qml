import QtQuick 2.15
import ZUQml 1.0
import "."

// A meter's bar drawn as an image of the configuration, upright in its own frame: the image, and over
// it the cover beyond the level in the image's own shape, that is the image's silhouette in the
// cover's colour cut at the level. The image provider makes both, once per image, colour and size, and
// views of one image and size share them: no view masks or layers anything of its own. The image is
// rendered small at first and at the bar's size (never larger than the window, in which the bar may
// lie turned) a random moment after the bar's size last changed (DeferredSize), so that many meters
// resized together spread that work over a second.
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
    // The size both images are rendered at; for DeferredSize.
    property size renderedSize: Qt.size(100, 100)
    property real sizeDue: -1
    readonly property bool mayLieTurned: true

    readonly property string source: "image://imageProvider/" + imageIdentifier + imagePostfix

    // "#aarrggbb" or "#rrggbb" without the hash, which would start a fragment of the URL.
    function hex(colour) {
        return String(colour).slice(1);
    }

    function showLevelWithoutWidget() {
        if (!widget)
            level.currentDb = levelWithoutWidget;
    }

    onWidthChanged: DeferredSize.request(imageBar)
    onHeightChanged: DeferredSize.request(imageBar)
    onWidgetChanged: showLevelWithoutWidget()
    Component.onCompleted: {
        showLevelWithoutWidget();
        DeferredSize.request(imageBar);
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
