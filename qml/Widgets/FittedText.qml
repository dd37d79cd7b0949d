import QtQuick 2.15
import "."

// A caption fitted to its box, fitting down from its height unless told otherwise.
Caption {
    // The size fitting starts from.
    property real maximumPixelSize: height

    fitted: true
    pixelSize: maximumPixelSize
}
