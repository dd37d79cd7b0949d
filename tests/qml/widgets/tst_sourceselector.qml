import QtQuick 2.15
import QtTest 1.2

// The source selector's views over a selector of the factory, the unit's side played by `_unit`: the
// combo box shows the current source's name and colour, lists every source in its own colour and sends
// a choice; the swipe box moves with its arrows (a flick to the neighbour), confirms, and returns to the
// current source when a choice is not confirmed in time; images are rendered again at their shown size,
// and a changed image is logged and fetched again. Any QML warning fails the run.
Item {
    id: root

    width: 400
    height: 300

    TestCase {
        name: "SourceSelectorView"
        when: windowShown

        function makeSelector(attributes) {
            var widgets = _application.load('<Layout><Widget id="1" type="zunet_source_sel" x="0" y="0" width="1"'
                                            + ' height="0.2" ' + attributes + '/></Layout>');
            compare(widgets.length, 1);
            var component = Qt.createComponent(_application.viewUrl("zunet_source_sel"));
            compare(component.status, Component.Ready, component.errorString());
            var view = createTemporaryObject(component, root, { runner: true, cppWidget: widgets[0] });
            verify(view !== null);
            _unit.answer(widgets[0], 4);
            verify(!widgets[0].disabled);
            _unit.sources(widgets[0], ["TV", "CD", "Stream"], [4, 6, 3]);
            _unit.current(widgets[0], 1);
            return view;
        }

        function test_comboBox() {
            var view = makeSelector('controlType="combobox"');
            var name = findChild(view, "currentSourceName");
            verify(name !== null);
            compare(name.text, "CD");
            verify(Qt.colorEqual(findChild(view, "currentSource").border.color, "cyan"));
            findChild(view, "comboBox").activated(2);
            compare(view.cppWidget.currentSourceIndex, 2);
            compare(name.text, "Stream");
            // A current source the list does not have shows nothing.
            _unit.current(view.cppWidget, 7);
            compare(name.text, "");
            _unit.sources(view.cppWidget, [], []);
            compare(name.text, "");
        }

        function test_swipeBoxConfirms() {
            var view = makeSelector("");
            var list = findChild(view, "itemListView");
            var ok = findChild(view, "okButton");
            compare(list.currentIndex, 1);
            verify(!ok.enabled, "the current source needs no confirming");
            mouseClick(findChild(view, "nextButton"));
            tryCompare(list, "currentIndex", 2);
            tryCompare(list, "moving", false);
            verify(ok.enabled);
            compare(view.cppWidget.currentSourceIndex, 1);
            mouseClick(ok);
            compare(view.cppWidget.currentSourceIndex, 2);
            verify(!ok.enabled);
        }

        // The time to confirm runs from where the flick comes to rest: here it is shorter than the flick.
        function test_swipeBoxReverts() {
            var view = makeSelector("");
            var list = findChild(view, "itemListView");
            findChild(view, "acceptTimer").interval = 100;
            mouseClick(findChild(view, "previousButton"));
            tryCompare(list, "currentIndex", 0, 2000);
            tryCompare(list, "currentIndex", 1, 2000);
            compare(view.cppWidget.currentSourceIndex, 1);
        }

        // The arrows flick the list, one source a flick, and where it comes to rest is shown; an arrow
        // at the end of the list leaves it where it is.
        function test_arrowsFlick_data() {
            return [
                { tag: "next", button: "nextButton", index: 2 },
                { tag: "previous", button: "previousButton", index: 0 },
            ];
        }

        function test_arrowsFlick(data) {
            var view = makeSelector("");
            var list = findChild(view, "itemListView");
            mouseClick(findChild(view, data.button));
            verify(list.flicking, "a flick");
            tryCompare(list, "moving", false, 3000);
            compare(list.currentIndex, data.index);
            compare(list.indexAt(list.contentX + list.width / 2, list.contentY + list.height / 2), data.index);
            mouseClick(findChild(view, data.button));
            tryCompare(list, "moving", false, 3000);
            compare(list.currentIndex, data.index);
            compare(view.cppWidget.currentSourceIndex, 1);
        }

        // A drag that stops between two sources settles on one of them.
        function test_dragSettles() {
            var view = makeSelector("");
            var list = findChild(view, "itemListView");
            mouseDrag(list, list.width * 0.6, list.height / 2, -list.width * 0.2, 0);
            tryCompare(list, "moving", false, 3000);
            verify(list.currentIndex >= 0);
            compare(list.indexAt(list.contentX + 1, list.contentY + 1), list.currentIndex);
        }

        function test_confirmInFocusScope() {
            var view = makeSelector("");
            var scope = findChild(view, "okButtonFocusScope");
            verify(scope !== null);
            compare(findChild(view, "okButton").parent, scope);
        }

        // Every image starts at 100 x 100 and is rendered again at its shown size a moment later.
        function test_imagesAtShownSize_data() {
            return [
                { tag: "swipe box", attributes: 'offImageResourceId="default_btn_on_0"',
                  images: ["backgroundImage", "arrowImage"] },
                { tag: "combo box", attributes: 'controlType="combobox" offImageResourceId="default_btn_on_0"',
                  images: ["backgroundImage", "arrowImage"] },
            ];
        }

        function test_imagesAtShownSize(data) {
            var view = makeSelector(data.attributes);
            verify(view.cppWidget.useCustomBackground);
            for (var i = 0; i < data.images.length; ++i) {
                var image = findChild(view, data.images[i]);
                verify(image !== null, data.images[i]);
                verify(image.width > 0 && image.height > 0 && (image.width !== 100 || image.height !== 100));
                tryVerify(function() {
                    return image.sourceSize.width === Math.floor(image.width)
                           && image.sourceSize.height === Math.floor(image.height);
                }, 3000, data.images[i] + " at " + image.width + "x" + image.height);
            }
        }

        // The open list: a row a source, as large as the box, each in its own colour darkened, over the
        // item image (rendered again at the row's size) where the layout gives one.
        function test_comboDelegate_data() {
            return [
                { tag: "source colours", attributes: 'controlType="combobox" delegateBgColour="#204060"',
                  image: false, sourceColour: true, background: "#204060" },
                { tag: "item image", attributes: 'controlType="combobox" onImageResourceId="default_btn_on_0"',
                  image: true, sourceColour: true, background: "" },
                { tag: "border colour", attributes: 'controlType="combobox" useSourceColour="custom" borderColour="#ff00ff"',
                  image: false, sourceColour: false, background: "" },
            ];
        }

        function test_comboDelegate(data) {
            var view = makeSelector(data.attributes);
            var box = findChild(view, "comboBox");
            box.popup.open();
            tryCompare(box.popup, "opened", true);
            var rows = [];
            tryVerify(function() {
                rows = [];
                var names = ["TV", "CD", "Stream"];
                for (var i = 0; i < names.length; ++i) {
                    var row = box.popup.contentItem.itemAtIndex(i);
                    if (row)
                        rows.push(row);
                }
                return rows.length === names.length;
            }, 3000, "a row a source");
            var colours = ["TV", "CD", "Stream"].map(function(name, i) {
                return view.cppWidget.sourceInfoList.get(i).sourceColour;
            });
            for (var i = 0; i < rows.length; ++i) {
                var row = rows[i];
                compare(row.width, box.width);
                compare(row.height, box.height);
                compare(findChild(row, "sourceName").text, ["TV", "CD", "Stream"][i]);
                var background = row.background;
                compare(background.border.width, Math.min(view.width, view.height) * 0.04);
                var border = data.sourceColour ? Qt.darker(colours[i], 1.2) : "#ff00ff";
                verify(Qt.colorEqual(background.border.color, border), "row " + i + " border " + background.border.color);
                if (data.background !== "")
                    verify(Qt.colorEqual(background.color, data.background), "row " + i + " " + background.color);
                var image = findChild(row, "delegateImage");
                verify(image !== null);
                compare(image.visible, data.image);
                if (data.image) {
                    verify(String(image.source).indexOf("default_btn_on_0") >= 0, String(image.source));
                    tryVerify(function() {
                        return image.sourceSize.width === Math.floor(image.width)
                               && image.sourceSize.height === Math.floor(image.height);
                    }, 3000, "item image at " + image.width + "x" + image.height);
                }
            }
            box.popup.close();
        }

        // A changed image behind the same id is logged and asked for again under a new address.
        function test_changedImageLogged_data() {
            return [
                { tag: "background", signal: "imageBackgroundChanged", image: "backgroundImage",
                  line: "SOURCE: default_btn_on_0:", attributes: 'offImageResourceId="default_btn_on_0"' },
                { tag: "delegate", signal: "imageDelegateChanged", image: "",
                  line: "SOURCE: default_source_selector_background_0:", attributes: "" },
            ];
        }

        function test_changedImageLogged(data) {
            var view = makeSelector(data.attributes);
            var image = data.image === "" ? null : findChild(view, data.image);
            var before = image ? String(image.source) : "";
            _unit.expectLogged(data.line);
            view.cppWidget[data.signal]();
            if (image)
                compare(String(image.source), before + ":");
            _unit.expectLogged(data.line + ":");
            view.cppWidget[data.signal]();
        }
    }
}
