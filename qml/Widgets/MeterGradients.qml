pragma Singleton
import QtQuick 2.15

// The bar meters' gradients, loud end (+18 dB) at 0 and quiet end (-40 dB) at 1, one object each for
// every meter: a gradient and its stops in each of thousands of views were a dozen objects apiece.
QtObject {
    readonly property Gradient standard: Gradient {
        GradientStop { position: 0; color: Qt.rgba(1, 0, 0, 1) }
        GradientStop { position: 2.5 / 58; color: Qt.rgba(1, 0, 0, 1) }
        GradientStop { position: 4.5 / 58; color: Qt.rgba(1, 165 / 255, 0, 1) }
        GradientStop { position: 15 / 58; color: Qt.rgba(1, 1, 0, 1) }
        GradientStop { position: 16 / 58; color: Qt.rgba(0, 1, 0, 1) }
        GradientStop { position: 1; color: Qt.rgba(0, 128 / 255, 0, 1) }
        GradientStop { position: 90 / 58; color: Qt.rgba(0, 100 / 255, 1, 1) }
    }

    // The second brand's: yellow at +3 dB, green at -15 dB.
    readonly property Gradient secondBrand: Gradient {
        GradientStop { position: 0; color: Qt.rgba(1, 0, 0, 1) }
        GradientStop { position: (18 - 3) / 58; color: Qt.rgba(1, 1, 0, 1) }
        GradientStop { position: (18 + 15) / 58; color: Qt.rgba(0, 1, 0, 1) }
        GradientStop { position: 1; color: Qt.rgba(0, 0, 1, 1) }
    }
}
