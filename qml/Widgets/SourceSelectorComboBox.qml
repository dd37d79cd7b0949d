import QtQuick 2.15
import QtQuick.Controls 2.15

// The sources as a drop-down list; choosing one emits `sourceSelected`.
Item {
    id: comboBoxItem

    property QtObject sourceInfoList: null
    property int currentSourceIndex: -1
    property string fontFamily: "Lato"
    property bool showIndicator: true
    property bool useSourceColour: true
    property bool arrowsAlignLeft: false
    property color backgroundColour: "#ffffff"
    property color delegateBgColour: "#ffffff"
    property color borderColour: "black"
    property color textColour: "#0f0f0f"
    property real cornerRadius: 0
    property int arrowStyle: 0
    property string imageArrowSource: arrowStyle === 2 ? "" : "image://imageProvider/default_source_sel_arrow_c_0"
    property string imageBackgroundSource: ""
    property bool useCustomBackground: false
    property string imageDelegateSource: ""
    property bool useDelegateImage: false
    readonly property real smaller: Math.min(width, height)
    readonly property int count: sourceInfoList ? sourceInfoList.count : 0
    // A current index the list does not have shows nothing.
    readonly property QtObject currentSource: currentSourceIndex >= 0 && currentSourceIndex < count
                                              ? sourceInfoList.get(currentSourceIndex) : null

    signal sourceSelected(int index)

    Rectangle {
        anchors.fill: parent
        color: comboBoxItem.backgroundColour
        radius: comboBoxItem.cornerRadius * width
    }

    Loader {
        anchors.fill: parent
        active: comboBoxItem.useCustomBackground
        sourceComponent: SourceSelectorImage {
            objectName: "backgroundImage"
            source: comboBoxItem.imageBackgroundSource
        }
    }

    ComboBox {
        id: comboBox

        objectName: "comboBox"
        anchors.fill: parent
        model: comboBoxItem.sourceInfoList
        textRole: "sourceName"
        currentIndex: comboBoxItem.currentSource ? comboBoxItem.currentSourceIndex : -1

        onActivated: comboBoxItem.sourceSelected(index)

        background: Rectangle {
            color: "transparent"
            radius: comboBoxItem.cornerRadius * width
        }

        indicator: Item {
            x: comboBoxItem.arrowsAlignLeft ? comboBox.width * 0.04 : comboBoxItem.width * 0.86
            width: comboBoxItem.showIndicator ? comboBoxItem.width * 0.1 : 0
            height: comboBoxItem.height

            Rectangle {
                anchors.centerIn: parent
                width: parent.width
                height: Math.min(parent.width * 2, parent.height * 0.7)
                visible: comboBoxItem.arrowStyle === 1
                color: "lightgrey"
            }
            SourceSelectorImage {
                objectName: "arrowImage"
                anchors.centerIn: parent
                width: parent.width
                height: Math.min(parent.width * 2, parent.height * 0.7)
                fillMode: Image.PreserveAspectFit
                // Rendered at its shown size in the arrow's own proportions.
                source: comboBoxItem.imageArrowSource === "" ? "" : comboBoxItem.imageArrowSource + ":preserveAspectFit"
            }
        }

        contentItem: Rectangle {
            objectName: "currentSource"
            color: "transparent"
            radius: comboBoxItem.cornerRadius * width
            border.width: comboBoxItem.smaller * 0.04
            border.color: comboBoxItem.useSourceColour && comboBoxItem.currentSource
                          ? comboBoxItem.currentSource.sourceColour : comboBoxItem.borderColour

            Caption {
                objectName: "currentSourceName"
                anchors.centerIn: parent
                width: parent.width * 0.9
                height: parent.height * 0.9
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fitted: true
                fontFamily: comboBoxItem.fontFamily
                pixelSize: Math.min(width, height) * 0.4
                color: comboBoxItem.textColour
                text: comboBoxItem.currentSource ? comboBoxItem.currentSource.sourceName : ""
            }
        }

        popup.background: Item {}

        delegate: ItemDelegate {
            width: comboBox.width
            height: comboBox.height
            // The style's padding would leave the name a sliver of a row as high as the box.
            padding: 0

            background: Rectangle {
                color: comboBoxItem.delegateBgColour
                border.width: comboBoxItem.smaller * 0.04
                border.color: comboBoxItem.useSourceColour && model.qtObject
                              ? Qt.darker(model.qtObject.sourceColour, 1.2) : comboBoxItem.borderColour

                SourceSelectorImage {
                    objectName: "delegateImage"
                    anchors.fill: parent
                    visible: comboBoxItem.useDelegateImage
                    source: comboBoxItem.useDelegateImage ? comboBoxItem.imageDelegateSource : ""
                }
            }
            contentItem: Caption {
                objectName: "sourceName"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fitted: true
                fontFamily: comboBoxItem.fontFamily
                pixelSize: Math.min(width, height) * 0.4
                color: comboBoxItem.textColour
                text: model.qtObject ? model.qtObject.sourceName : ""
            }
        }
    }
}
