import QtQuick 2.15
import "qrc:/WidgetBase"
import "."

// A venue's room plan: a tile per used cell in its room's colour (the colour of the room it is
// combined into), a line wherever two rooms or a room and the outside meet, a label per room, and a
// button per divider, red while the divider is set and green while not; a click toggles it at the
// unit. The used part of the 16 x 16 grid is stretched over the whole drawing, each way on its own.
// Grey until the widget has a plan.
WidgetBase {
    id: rooms

    objectName: "zuNetRooms"
    defaultWidthFraction: 0.1
    defaultHeightFraction: 0.1

    property int minFontSize: 1
    property color backgroundColour: "transparent"

    readonly property real cellWidth: cppWidget ? cppWidget.cellWidth : 1
    readonly property real cellHeight: cppWidget ? cppWidget.cellHeight : 1
    readonly property int xOffset: cppWidget ? cppWidget.xOffset : 0
    readonly property int yOffset: cppWidget ? cppWidget.yOffset : 0
    readonly property color borderColour: cppWidget ? cppWidget.borderColour : "black"
    readonly property real linkSize: cppWidget ? cppWidget.linkSize : 0.05
    readonly property bool showLinks: cppWidget ? cppWidget.showLinks : false
    readonly property string fontFamily: WidgetFonts.family("lato")
    readonly property bool interactive: runner && !(cppWidget && cppWidget.disabled)

    // The drawing, 2 pixels in from the content's edges; one item holds the plan's hundreds.
    Item {
        id: plan

        objectName: "roomsPlan"
        x: rooms.contentX + 2
        y: rooms.contentY + 2
        width: Math.max(0, rooms.contentWidth - 4)
        height: Math.max(0, rooms.contentHeight - 4)

        // One cell in pixels.
        readonly property real cellW: rooms.cellWidth * width
        readonly property real cellH: rooms.cellHeight * height

        Rectangle {
            objectName: "roomsPlaceholder"
            width: plan.width
            height: plan.height
            color: "grey"
            visible: !rooms.cppWidget || tiles.count === 0
        }

        Repeater {
            id: tiles

            objectName: "roomTiles"
            model: rooms.cppWidget ? rooms.cppWidget.roomTiles : null

            Rectangle {
                x: (model.x - rooms.xOffset) * plan.cellW
                y: (model.y - rooms.yOffset) * plan.cellH
                width: plan.cellW
                height: plan.cellH
                color: model.colour
            }
        }

        // A stretch with no width or height is a line 3 pixels across.
        Repeater {
            objectName: "roomBorders"
            model: rooms.cppWidget ? rooms.cppWidget.roomBorders : null

            Rectangle {
                readonly property rect extent: model.extent

                x: (extent.x - rooms.xOffset) * plan.cellW - 1
                y: (extent.y - rooms.yOffset) * plan.cellH - 1
                width: extent.width > 0 ? extent.width * plan.cellW + 2 : 3
                height: extent.height > 0 ? extent.height * plan.cellH + 2 : 3
                color: rooms.borderColour
            }
        }

        Repeater {
            objectName: "roomLabels"
            model: rooms.cppWidget ? rooms.cppWidget.roomLabels : null

            Text {
                readonly property rect extent: model.extent

                x: (extent.x - rooms.xOffset) * plan.cellW + 3
                y: (extent.y - rooms.yOffset) * plan.cellH + 3
                width: Math.max(0, extent.width * plan.cellW - 6)
                height: Math.max(0, extent.height * plan.cellH - 6)
                text: model.text
                // Names come from the unit: shown as sent, never as rich text.
                textFormat: Text.PlainText
                color: model.colour
                font.family: rooms.fontFamily
                font.pixelSize: 180
                fontSizeMode: Text.Fit
                minimumPixelSize: 6
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        Repeater {
            objectName: "roomLinks"
            model: rooms.cppWidget ? rooms.cppWidget.roomLinks : null

            Rectangle {
                readonly property QtObject link: model.qtObject
                readonly property real side: rooms.linkSize * Math.min(plan.width, plan.height)

                objectName: "roomLink_" + model.roomLow + "_" + model.roomHigh
                // Hidden dividers stay bound.
                visible: rooms.showLinks
                x: (model.x - rooms.xOffset) * plan.cellW - side / 2
                y: (model.y - rooms.yOffset) * plan.cellH - side / 2
                width: side
                height: side
                radius: 3
                color: model.value ? "red" : "green"
                border.width: 1
                border.color: "yellow"

                MouseArea {
                    width: parent.width
                    height: parent.height
                    enabled: rooms.interactive
                    onClicked: {
                        if (parent.link)
                            parent.link.value = !parent.link.value;
                    }
                }
            }
        }
    }
}
