import QtQuick 2.15
import QtTest 1.2
import "qrc:/Widgets"

// A caption from a layout is drawn as written, markup and all: a `<b>` stays text and an `<img>` is
// neither drawn nor fetched, in every view that shows one and in the caption itself (a source's name
// from the unit takes the same component).
Item {
    id: root

    width: 400
    height: 300

    readonly property string markup: '<b>Vox</b><img src="http://127.0.0.1:9/x.png" width="80" height="80">'

    Component {
        id: plain

        Text {
            textFormat: Text.PlainText
        }
    }

    Component {
        id: caption

        Caption {}
    }

    Component {
        id: rich

        Text {
            textFormat: Text.RichText
        }
    }

    TestCase {
        id: testCase

        name: "Captions"
        when: windowShown

        function escaped(text) {
            return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
        }

        // Drawn as a plain text with the same words, font, size, width and wrapping is: the same lines,
        // as wide and as high, the markup's characters among them.
        function compareWithPlain(text) {
            compare(text.text, root.markup);
            compare(text.textFormat, Text.PlainText);
            var reference = createTemporaryObject(plain, root, {
                text: text.text, width: text.width, wrapMode: text.wrapMode, "font.family": text.font.family,
                "font.pixelSize": text.font.pixelSize
            });
            compare(text.lineCount, reference.lineCount);
            compare([text.contentWidth, text.contentHeight], [reference.contentWidth, reference.contentHeight]);
        }

        function test_view_data() {
            return [
                { tag: "fader", type: "zunet_fader", attribute: "textLabel", name: "caption" },
                { tag: "rotary", type: "zunet_rotary", attribute: "textLabel", name: "caption" },
                { tag: "meter", type: "zunet_meter", attribute: "textLabel", name: "label" },
                { tag: "gain-reduction meter", type: "zunet_grmeter", attribute: "textLabel", name: "caption" },
                { tag: "chromatic meter", type: "zunet_chrom_meter", attribute: "textLabel", name: "label" },
                { tag: "LED", type: "zunet_led", attribute: "text", name: "caption" },
                { tag: "button", type: "zunet_button", attribute: "text", name: "caption" }
            ];
        }

        function test_view(data) {
            var before = _application.fetches;
            var widgets = _application.load('<Layout><Widget id="1" type="' + data.type
                                            + '" x="0" y="0" width="0.5" height="0.5" ' + data.attribute + '="'
                                            + escaped(root.markup) + '"/></Layout>');
            compare(widgets.length, 1);
            var component = Qt.createComponent(_application.viewUrl(data.type));
            compare(component.status, Component.Ready, component.errorString());
            var view = createTemporaryObject(component, root, { cppWidget: widgets[0], runner: true });
            var text = findChild(view, data.name);
            verify(text !== null);
            verify(text.visible);
            compareWithPlain(text);
            waitForRendering(view);
            wait(100);
            compare(_application.fetches, before);
        }

        function test_caption_data() {
            return [ { tag: "at its size", fitted: false }, { tag: "fitted", fitted: true } ];
        }

        function test_caption(data) {
            var before = _application.fetches;
            var text = createTemporaryObject(caption, root, {
                text: root.markup, width: 300, height: 40, pixelSize: 20, fitted: data.fitted
            });
            compareWithPlain(text);
            verify(text.font.pixelSize > 1);
            waitForRendering(text);
            wait(100);
            compare(_application.fetches, before);
        }

        // The count sees what a rich text would fetch, so the checks above could fail.
        function test_richTextWouldFetch() {
            // The address answers nothing here, and the text says so.
            ignoreWarning(new RegExp("QML Text: "));
            var before = _application.fetches;
            var text = createTemporaryObject(rich, root, { text: root.markup });
            tryVerify(function() { return _application.fetches > before; }, 5000, "the image asked for");
            wait(500);
        }
    }
}
