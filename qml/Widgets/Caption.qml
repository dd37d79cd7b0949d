import QtQuick 2.15
import "."

// A text from a layout or a unit (a widget's caption, a source's name) in the widget's font, drawn as
// written: never rich text, where an <img> in a layout or a unit's name would make the runner fetch an
// address or open a file. At `pixelSize`, or with `fitted` shrunk to fit its box as
// `fontSizeMode: Text.Fit` would, the size found once for all views with the same text, font and box
// (TextFit).
Text {
    // The family the text is drawn and fitted in.
    property string fontFamily
    // The size it is drawn at, or fitting starts from.
    property real pixelSize: 1
    property bool fitted: false

    textFormat: Text.PlainText
    font.family: fontFamily
    font.pixelSize: fitted ? TextFit.pixelSize(text, fontFamily, Math.max(1, pixelSize), width, height, wrapMode)
                           : Math.max(1, pixelSize)
}
