import QtQuick 2.15

// The pages' button: transparent, a white 1-pixel border that fades while pressed, white label.
// A page that lets the keyboard reach it sets activeFocusOnTab; with the focus, Return, Enter and
// Space press it, and a second frame around it shows where the focus is.
Rectangle {
    id: button

    property alias text: label.text
    property alias textColour: label.color
    property alias pixelSize: label.font.pixelSize
    property alias pointSize: label.font.pointSize
    signal clicked

    color: "transparent"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, area.pressed ? 0.2 : 1)

    Keys.onPressed: {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true;
            if (button.enabled)
                button.clicked();
        }
    }

    Rectangle {
        objectName: "focusFrame"
        anchors.fill: parent
        anchors.margins: -4
        visible: button.activeFocus
        color: "transparent"
        radius: 2
        border.width: 2
        border.color: Qt.rgba(0.44, 0.7, 0.85, 1)
    }

    Text {
        id: label
        anchors.fill: parent
        anchors.margins: 2
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.Fit
        minimumPointSize: 5
        color: "white"
        opacity: button.enabled ? 1 : 0.2
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
