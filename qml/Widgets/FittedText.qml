import QtQuick 2.15
import "."

// A text from a configuration or a unit, in the family of a font code, shown as written and shrunk to
// fit its box as `fontSizeMode: Text.Fit` would, the size found once for all views with the same text,
// font and box (TextFit). Never rich text: an <img> in a layout or a unit's name would make the runner
// fetch an address or open a file.
Text {
    // The family the text is drawn and fitted in.
    property string fontFamily
    // The size fitting starts from.
    property real maximumPixelSize: height

    textFormat: Text.PlainText
    font.family: fontFamily
    font.pixelSize: TextFit.pixelSize(text, fontFamily, Math.max(1, maximumPixelSize), width, height, wrapMode)
}
