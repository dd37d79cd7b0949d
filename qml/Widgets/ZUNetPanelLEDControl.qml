import QtQuick 2.15
import "qrc:/WidgetBase"

// The panel PC's LED bar as a layout widget. The runner draws nothing for it (the bar is the PC's
// own); tools that place it see the bar in its current colour. Each change of the lit state is
// logged.
WidgetBase {
    id: panelLed

    objectName: "zuNetPanelLed"
    defaultWidthFraction: 0.15
    defaultHeightFraction: 0.15

    readonly property bool value: cppWidget ? cppWidget.alwaysOn || cppWidget.value > 0 : false
    readonly property color onColour: cppWidget ? cppWidget.onComboColour : "red"
    readonly property color offColour: cppWidget ? cppWidget.offComboColour : "darkgrey"
    readonly property color stateColour: value ? onColour : offColour

    onValueChanged: console.log("VALUE: " + value)

    Item {
        objectName: "panelLedContent"
        x: panelLed.contentX
        y: panelLed.contentY
        width: panelLed.contentWidth
        height: panelLed.contentHeight
        visible: !panelLed.runner

        Rectangle {
            id: ledBar

            objectName: "ledBar"
            anchors.fill: parent
            radius: 0.2 * Math.min(width * 0.5, height * 0.5)
            gradient: Gradient {
                GradientStop { position: 0.0; color: "darkgrey" }
                GradientStop { position: 0.25; color: panelLed.stateColour }
                GradientStop { position: 0.75; color: panelLed.stateColour }
                GradientStop { position: 1.0; color: "darkgrey" }
            }

            Rectangle {
                id: panel

                readonly property real inset: Math.max(2, 0.04 * ledBar.width)
                anchors.centerIn: parent
                width: Math.max(0, ledBar.width - inset)
                height: Math.max(0, ledBar.height - inset)
                radius: 0.2 * Math.min(width * 0.5, height * 0.5)
                color: "#0f0f0f"

                Rectangle {
                    anchors.centerIn: parent
                    width: 0.8 * panel.width
                    height: Math.max(0, panel.height - 0.2 * panel.width)
                    color: "#262626"
                }

                Rectangle {
                    x: 0.6 * panel.width
                    width: 0.2 * panel.width
                    height: panel.height
                    color: Qt.rgba(1, 1, 1, 0.1)
                }
            }
        }
    }
}
