import QtQuick 2.15

// A push button's face without an image: its drawing area in `colour`, with its corners rounded.
// Made only while shown: the face in the state's colour for a button without a state image, the
// pressed shade over it while pressed.
Rectangle {
    property Item button

    x: button.contentX
    y: button.contentY
    width: button.contentWidth
    height: button.contentHeight
    radius: button.cornerRadius * width
}
