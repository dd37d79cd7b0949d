import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/Common"

// An address the runner handed to the system to open, shown so that it can be copied: on a machine
// with no browser nothing else shows.
Rectangle {
    id: dialog

    property alias title: titleText.text
    property alias address: field.text

    function show(heading, url) {
        title = heading;
        address = url;
        visible = true;
        field.forceActiveFocus();
        field.selectAll();
    }

    anchors.fill: parent
    z: 10
    visible: false
    color: Qt.rgba(0, 0, 0, 0.7)
    Keys.onEscapePressed: dialog.visible = false

    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        id: box

        anchors.centerIn: parent
        width: Math.min(parent.width * 0.9, 600)
        height: column.implicitHeight + 40
        color: "#1b2a30"
        border.color: "#8fa3ab"
        radius: 4

        Column {
            id: column

            anchors.centerIn: parent
            width: box.width - 40
            spacing: 12

            Text {
                id: titleText
                objectName: "addressTitle"
                width: parent.width
                textFormat: Text.PlainText
                font.pixelSize: 18
                color: "#e8e8e8"
            }
            Text {
                width: parent.width
                text: "It opens in your browser. Where none opens, copy the address:"
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                color: "#e8e8e8"
            }
            TextField {
                id: field
                objectName: "addressField"
                width: parent.width
                readOnly: true
                selectByMouse: true
                font.pixelSize: 14
            }
            Row {
                anchors.right: parent.right
                spacing: 12

                PageButton {
                    objectName: "copyAddressButton"
                    width: 90
                    height: 32
                    activeFocusOnTab: true
                    text: "Copy"
                    pixelSize: 14
                    onClicked: {
                        field.selectAll();
                        field.copy();
                    }
                }
                PageButton {
                    objectName: "closeAddressButton"
                    width: 90
                    height: 32
                    activeFocusOnTab: true
                    text: "Close"
                    pixelSize: 14
                    onClicked: dialog.visible = false
                }
            }
        }
    }
}
