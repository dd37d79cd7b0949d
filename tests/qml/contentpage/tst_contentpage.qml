import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.2
import MainActivitySingleton 1.0
import "qrc:/"

Item {
    id: root

    width: 400
    height: 300

    // The page's holder, as main.qml has it.
    Item {
        id: holder

        width: 400
        height: 300
    }

    Component {
        id: pageComponent

        ContentPage {}
    }

    SignalSpy {
        id: moreInfoSpy

        signalName: "showConnectingToUnitsPage"
    }

    TestCase {
        id: testCase

        name: "ContentPage"
        when: windowShown

        property var page: null
        readonly property var colours: ["#d02010", "#1040c0", "#20c040"]
        readonly property QtObject connection: _application.currentConfig.connectionInterface

        function init() {
            _application.clearLayouts();
            _application.isDesktop = false;
            _application.qmlUrls = {
                "*": Qt.resolvedUrl("Swatch.qml"),
                "tab_container": "qrc:/Widgets/TabContainer.qml"
            };
            connection.lostCommsLowTTL = false;
            connection.allUnitsConnectedAndAuthenticated = true;
            holder.width = 400;
            holder.height = 300;
            page = createTemporaryObject(pageComponent, holder);
            verify(page);
            // The count bounds alone decide what is made at once here, whatever the machine's load;
            // the tests of the bound by time set their own.
            page.atOnceMilliseconds = 60000;
            moreInfoSpy.target = page;
            moreInfoSpy.clear();
        }

        function cleanup() {
            if (page)
                page.destroyContent();
            page = null;
            _application.clearLayouts();
        }

        function countItems(item) {
            var count = 1;
            for (var i = 0; i < item.children.length; ++i)
                count += countItems(item.children[i]);
            return count;
        }

        function swatch(id, x, y, w, h, colour) {
            return '<Widget id="' + id + '" type="swatch:' + colour + '" x="' + x + '" y="' + y + '" width="' + w
                    + '" height="' + h + '"/>';
        }

        // A tab container (id `id`) whose first tab shows one swatch (id + 1) and whose second,
        // hidden tab holds a swatch (id + 10) and a nested tab container (id + 20) with a swatch
        // (id + 21): three views wait for their widget to show.
        function tabs(id, z) {
            return '<Widget id="' + id + '" type="tab_container" x="0" y="0" width="1" height="1" numTabs="2"'
                    + (z !== undefined ? ' z="' + z + '"' : '') + '>'
                    + '<Tab tabName="A">' + swatch(id + 1, 0.1, 0.1, 0.3, 0.3, "#d02010") + '</Tab>'
                    + '<Tab tabName="B">' + swatch(id + 10, 0.5, 0.5, 0.3, 0.3, "#1040c0")
                    + '<Widget id="' + (id + 20) + '" type="tab_container" x="0" y="0" width="0.4" height="0.4"'
                    + ' numTabs="1"><Tab tabName="C">' + swatch(id + 21, 0, 0, 1, 1, "#20c040")
                    + '</Tab></Widget></Tab></Widget>';
        }

        function itemOf(items, cppWidget) {
            for (var i = 0; i < items.length; ++i) {
                if (items[i] && items[i].cppWidget === cppWidget)
                    return items[i];
            }
            return null;
        }

        function pendingCount() {
            var count = 0;
            for (var id in page.widgetIdToIncubatorLookup)
                count += page.widgetIdToIncubatorLookup[id].length;
            return count;
        }

        function lastLockCall() {
            var calls = MainActivity.lockCalls;
            return calls.length > 0 ? calls[calls.length - 1] : null;
        }

        // Layouts are (orientation) codes, each layout one swatch of id 1 in its own colour; -1 for
        // a set means none was chosen.
        function test_layoutChoice_data() {
            return [
                { tag: "two any-orientation layouts", layouts: [0, 0], desktop: false, window: [400, 300],
                  landscapeSet: 0, portraitSet: 1, lock: [false, false], single: false, text: "" },
                { tag: "desktop: first is landscape, next portrait one, rest skipped", layouts: [1, 0, 2],
                  desktop: true, window: [400, 300], landscapeSet: 0, portraitSet: 1, lock: [false, false],
                  single: false, text: "" },
                { tag: "one portrait layout on a device", layouts: [1], desktop: false, window: [400, 300],
                  landscapeSet: -1, portraitSet: 0, lock: [true, true], single: false,
                  text: "No landscape layout available" },
                { tag: "one portrait layout in a portrait window", layouts: [1], desktop: false, window: [300, 400],
                  landscapeSet: -1, portraitSet: 0, lock: [true, true], single: false, text: "" },
                { tag: "one landscape layout on a device", layouts: [2], desktop: false, window: [300, 400],
                  landscapeSet: 0, portraitSet: -1, lock: [true, false], single: false,
                  text: "No portrait layout available" },
                { tag: "one landscape layout on a desktop serves both", layouts: [2], desktop: true,
                  window: [300, 400], landscapeSet: 0, portraitSet: -1, lock: [false, false], single: true,
                  text: "" },
                { tag: "one any-orientation layout", layouts: [0], desktop: false, window: [400, 300],
                  landscapeSet: 0, portraitSet: -1, lock: [false, false], single: true, text: "" },
                { tag: "a square window is landscape", layouts: [1], desktop: false, window: [300, 300],
                  landscapeSet: -1, portraitSet: 0, lock: [true, true], single: false,
                  text: "No landscape layout available" },
                { tag: "no layouts", layouts: [], desktop: false, window: [400, 300], landscapeSet: -1,
                  portraitSet: -1, lock: [false, false], single: false, text: "No layout available" }
            ];
        }

        function test_layoutChoice(data) {
            _application.isDesktop = data.desktop;
            holder.width = data.window[0];
            holder.height = data.window[1];
            for (var i = 0; i < data.layouts.length; ++i)
                _application.addLayout(data.layouts[i], true, 1.5 + i, swatch(1, 0, 0, 0.5, 0.5, colours[i]));
            page.createContent();

            compare(page.createdLandscape, data.landscapeSet >= 0);
            compare(page.createdPortrait, data.portraitSet >= 0);
            compare(page.dynamicallyCreatedLandscapeItems.length, data.landscapeSet >= 0 ? 1 : 0);
            compare(page.dynamicallyCreatedPortraitItems.length, data.portraitSet >= 0 ? 1 : 0);
            if (data.landscapeSet >= 0) {
                compare(page.dynamicallyCreatedLandscapeItems[0].cppWidget,
                        _application.findWidget(data.landscapeSet, 1));
                compare(page.landscapeAspectRatio, 1.5 + data.landscapeSet);
            }
            if (data.portraitSet >= 0) {
                compare(page.dynamicallyCreatedPortraitItems[0].cppWidget,
                        _application.findWidget(data.portraitSet, 1));
                compare(page.portraitAspectRatio, 1.5 + data.portraitSet);
            }
            compare(page.landscapeFixedAspectRatio, data.landscapeSet >= 0 || data.single);
            compare(page.portraitFixedAspectRatio, data.portraitSet >= 0 || data.single);
            if (data.single)
                compare(page.portraitAspectRatio, page.landscapeAspectRatio);
            compare(page.singleLayoutIsAnyOrientation, data.single);
            compare(lastLockCall(), data.lock);
            var text = findChild(page, "emptyText");
            compare(text.text, data.text);
            compare(text.visible, data.text !== "");
            compare(text.font.pointSize, 24);
        }

        function test_orientationShowsItsSet() {
            _application.addLayout(0, false, 1, swatch(1, 0, 0, 0.5, 0.5, colours[0]));
            _application.addLayout(0, false, 1, swatch(1, 0.5, 0.5, 0.5, 0.5, colours[1]));
            page.createContent();
            var landscapeItem = page.dynamicallyCreatedLandscapeItems[0];
            var portraitItem = page.dynamicallyCreatedPortraitItems[0];
            verify(page.landscape);
            verify(landscapeItem.visible);
            verify(!portraitItem.visible);
            holder.width = 200;
            verify(!page.landscape);
            verify(!landscapeItem.visible);
            verify(portraitItem.visible);
        }

        // Every widget counts; the hidden tab's three wait until the engine or their widget gets
        // to them. A portrait item finished late stays hidden in a landscape window.
        function test_incubationProgress() {
            _application.addLayout(0, false, 1, tabs(1) + swatch(100, 0, 0, 0.1, 0.1, "#20c040"));
            _application.addLayout(0, false, 1, tabs(1));
            var progress = [];
            page.percentIncubationCompletedChanged.connect(function () {
                progress.push(page.percentIncubationCompleted);
            });
            page.createContent();
            compare(page.itemsAddedToIncubation, 11);
            compare(page.itemsCompletedIncubation, 7);
            compare(page.percentIncubationCompleted, 63);
            compare(pendingCount(), 4);
            compare(page.widgetIdToIncubatorLookup[11].length, 2);
            compare(page.widgetIdToIncubatorLookup[22].length, 2);
            compare(_application.completionItemCount(), 4);

            tryCompare(page, "percentIncubationCompleted", 100);
            compare(page.itemsCompletedIncubation, 11);
            compare(pendingCount(), 0);
            compare(_application.completionItemCount(), 0);
            compare(page.dynamicallyCreatedLandscapeItems.length, 6);
            compare(page.dynamicallyCreatedPortraitItems.length, 5);
            for (var i = 0; i < page.dynamicallyCreatedPortraitItems.length; ++i)
                verify(!page.dynamicallyCreatedPortraitItems[i].visible, "portrait item " + i + " hidden");
            for (i = 1; i < progress.length; ++i)
                verify(progress[i] > progress[i - 1] && progress[i] <= 100, "progress " + progress);
        }

        function test_progressWithoutWidgets_data() {
            return [
                { tag: "no layouts", layouts: 0 },
                { tag: "layouts without widgets", layouts: 2 }
            ];
        }

        function test_progressWithoutWidgets(data) {
            for (var i = 0; i < data.layouts; ++i)
                _application.addLayout(0, false, 1, "");
            page.createContent();
            compare(page.itemsAddedToIncubation, 0);
            compare(page.percentIncubationCompleted, 100);
        }

        // A hidden widget that becomes visible gets its view at once; ids repeat across the two
        // layouts, and each layout's widget hurries only its own view.
        function test_forceCompletion() {
            _application.addLayout(0, false, 1, tabs(1));
            _application.addLayout(0, false, 1, tabs(1));
            page.createContent();
            var landscapeTabs = _application.findWidget(0, 1);
            var portraitTabs = _application.findWidget(1, 1);
            var landscapeHidden = _application.findWidget(0, 11);
            var portraitHidden = _application.findWidget(1, 11);
            compare(page.widgetIdToIncubatorLookup[11].length, 2);
            verify(!itemOf(page.dynamicallyCreatedPortraitItems, portraitHidden));

            portraitTabs.currentTabIndex = 1;
            verify(itemOf(page.dynamicallyCreatedPortraitItems, portraitHidden), "portrait view made at once");
            verify(!itemOf(page.dynamicallyCreatedLandscapeItems, landscapeHidden), "landscape view still waits");
            compare(page.widgetIdToIncubatorLookup[11].length, 1);
            compare(page.widgetIdToIncubatorLookup[11][0].landscape, true);
            // The nested container shows too, and its hidden child's view follows at once.
            verify(itemOf(page.dynamicallyCreatedPortraitItems, _application.findWidget(1, 22)));
            compare(page.itemsCompletedIncubation, 8);

            landscapeTabs.currentTabIndex = 1;
            var view = itemOf(page.dynamicallyCreatedLandscapeItems, landscapeHidden);
            verify(view, "landscape view made at once");
            compare(pendingCount(), 0);
            compare(page.percentIncubationCompleted, 100);
            compare(_application.completionItemCount(), 0);
            // The view lies in its tab's page of the container's view, placed from the fractions.
            compare(view.parent.objectName, "tabPage1");
            compare(view.x, 0.5 * view.parent.width);

            // Nothing is pending any more: a late call changes nothing.
            page.forceCompletion(11);
            compare(page.itemsCompletedIncubation, 10);
        }

        // Past the bound, shown views are left to the engine, which makes them between frames; one
        // asked for by its widget is made at once.
        function test_manyShownViewsWaitTheirTurn() {
            var bound = page.viewsMadeAtOnceBound;
            var count = bound + 72;
            var widgets = "";
            for (var i = 0; i < count; ++i)
                widgets += swatch(i + 1, (i % 20) * 0.05, Math.floor(i / 20) * 0.05, 0.05, 0.05, colours[i % 3]);
            _application.addLayout(2, false, 1, widgets);
            page.createContent();
            compare(page.itemsAddedToIncubation, count);
            compare(page.itemsCompletedIncubation, bound);
            compare(page.dynamicallyCreatedLandscapeItems.length, bound);
            compare(page.dynamicallyCreatedLandscapeItems[bound - 1].cppWidget, _application.findWidget(0, bound));
            compare(pendingCount(), count - bound);
            compare(_application.completionItemCount(), count - bound);
            // The shown ones wait in order for the page's own slices, not only for the engine.
            compare(page.shownViewsWaiting.length, count - bound);
            compare(page.shownViewsNext, 0);
            // No frame draws the page half made: its views show together once the last is made.
            var views = findChild(page, "views");
            verify(page.filling);
            verify(!views.visible);
            verify(!page.dynamicallyCreatedLandscapeItems[0].visible);

            page.forceCompletion(count);
            verify(itemOf(page.dynamicallyCreatedLandscapeItems, _application.findWidget(0, count)), "asked for at once");
            compare(pendingCount(), count - bound - 1);

            tryCompare(page, "percentIncubationCompleted", 100);
            tryCompare(page, "revealing", false);
            compare(page.itemsCompletedIncubation, count);
            compare(pendingCount(), 0);
            compare(_application.completionItemCount(), 0);
            compare(page.dynamicallyCreatedLandscapeItems.length, count);
            tryCompare(page, "shownViewsNext", 0);
            compare(page.shownViewsWaiting.length, 0);
            verify(!page.filling);
            verify(views.visible);
            for (i = 0; i < count; ++i)
                verify(page.dynamicallyCreatedLandscapeItems[i].visible, "view " + i + " shown");
        }

        // Past a bound, top-level views are not even begun by createContent: the slices begin them
        // in their stacking order, and the page is made and shown whole all the same.
        function test_viewsBegunInSlices() {
            page.viewsBegunAtOnceBound = 8;
            page.viewsPerGroup = 4;
            var count = 40;
            var widgets = "";
            for (var i = 0; i < count; ++i)
                widgets += '<Widget id="' + (i + 1) + '" type="swatch:' + colours[i % 3] + '" x="' + ((i % 10) * 0.1)
                        + '" y="' + (Math.floor(i / 10) * 0.1) + '" width="0.1" height="0.1" z="' + (i % 2) + '"/>';
            _application.addLayout(2, false, 1, widgets);
            page.createContent();
            compare(page.itemsAddedToIncubation, count);
            compare(page.itemsCompletedIncubation, 8);
            compare(pendingCount(), 0);
            compare(page.viewsToBegin.length, count - 8);
            verify(page.filling);
            verify(page.revealing);
            compare(page.groupsEntered, 0);
            // Begun by z, then in the document's order: the widgets of z 0 (odd ids) first.
            compare(page.dynamicallyCreatedLandscapeItems[7].cppWidget, _application.findWidget(0, 15));
            tryCompare(page, "percentIncubationCompleted", 100);
            tryCompare(page, "revealing", false);
            verify(!page.filling);
            compare(page.viewsToBegin.length, 0);
            compare(page.dynamicallyCreatedLandscapeItems.length, count);
            compare(_application.completionItemCount(), 0);
            compare(page.viewGroups.length, 10);
            for (var g = 0; g < page.viewGroups.length; ++g) {
                var group = page.viewGroups[g];
                verify(group.visible, "group " + g + " shown");
                var groupViews = group.holder.children;
                compare(groupViews.length, 4);
                for (var c = 0; c < groupViews.length; ++c)
                    compare(groupViews[c].cppWidget.z, g < 5 ? 0 : 1, "group " + g + " view " + c);
            }
            // Torn down while beginning: nothing of it is begun later.
            page.createContent();
            verify(page.viewsToBegin.length > 0);
            page.destroyContent();
            compare(page.viewsToBegin.length, 0);
            wait(50);
            compare(page.itemsCompletedIncubation, 8);
            compare(page.dynamicallyCreatedLandscapeItems.length, 0);
            compare(pendingCount(), 0);
        }

        // Whether widget `a` stacks below `b` as siblings: by z, then in the document's order.
        function before(a, b) {
            return a.z < b.z || (a.z === b.z && a.widgetId < b.widgetId);
        }

        // Top-level views lie in groups of a bounded size, by z and then in the document's order,
        // so that a view stacks over every view of a lower z whichever group holds it; a group is
        // a layer of its own where the software scene graph draws, and a plain item elsewhere.
        function test_viewsGroupedInStackingOrder() {
            var perGroup = page.viewsPerGroup;
            var count = perGroup + 10;
            var widgets = "";
            for (var i = 0; i < count; ++i)
                widgets += '<Widget id="' + (i + 1) + '" type="swatch:#d02010" x="0" y="0" width="0.1" height="0.1" z="'
                        + ((count - i) % 7) + '"/>';
            _application.addLayout(2, false, 1, widgets);
            page.createContent();
            tryCompare(page, "percentIncubationCompleted", 100);
            tryCompare(page, "filling", false);
            tryCompare(page, "revealing", false);
            var views = findChild(page, "views");
            compare(page.viewGroups.length, 2);
            // Within a group the views' own z stacks them; across groups, each group's views lie
            // after all of the group before by z, then by id (the document's order).
            var made = 0;
            var previous = null;
            for (var g = 0; g < page.viewGroups.length; ++g) {
                var group = page.viewGroups[g];
                compare(group.parent, views);
                var groupViews = group.holder.children;
                verify(groupViews.length <= perGroup, "group " + g + " holds " + groupViews.length);
                compare(group.layer.enabled, group.GraphicsInfo.api === GraphicsInfo.Software);
                var first = null;
                var last = null;
                for (var c = 0; c < groupViews.length; ++c) {
                    var widget = groupViews[c].cppWidget;
                    if (!first || before(widget, first))
                        first = widget;
                    if (!last || before(last, widget))
                        last = widget;
                    ++made;
                }
                if (previous)
                    verify(before(previous, first), "group " + g + " starts at " + first.widgetId + " of z " + first.z
                           + ", the one before ends at " + previous.widgetId + " of z " + previous.z);
                previous = last;
            }
            compare(made, count);
            page.destroyContent();
            compare(page.viewGroups.length, 0);
        }

        // Views of one z stack in the document's order, later ones above, also those made past the
        // bound, which the engine makes in an order of its own; a higher z stacks above whatever
        // the order.
        function test_viewsStackInTheDocumentsOrder() {
            // A container's shown views first, as many as are made at once.
            var widgets = '<Widget id="1000" type="tab_container" x="0" y="0.5" width="1" height="0.5" numTabs="1">'
                    + '<Tab tabName="A">';
            for (var i = 0; i < page.viewsMadeAtOnceBound; ++i)
                widgets += swatch(1001 + i, (i % 20) * 0.05, Math.floor(i / 20) * 0.1, 0.05, 0.1, colours[i % 3]);
            widgets += '</Tab></Widget>';
            var count = 300;
            for (i = 0; i < count; ++i)
                widgets += '<Widget id="' + (i + 1) + '" type="swatch:' + colours[i % 3] + '" x="' + ((i % 20) * 0.04)
                        + '" y="' + (Math.floor(i / 20) % 10 * 0.04) + '" width="0.1" height="0.1" z="'
                        + (i % 50 === 7 ? 1 : 0) + '"/>';
            _application.addLayout(2, false, 1, widgets);
            page.createContent();
            tryCompare(page, "percentIncubationCompleted", 100);
            tryCompare(page, "revealing", false);
            // Within each group, the order in which its views are drawn: by z, then as children.
            for (var g = 0; g < page.viewGroups.length; ++g) {
                var views = [];
                var children = page.viewGroups[g].holder.children;
                for (var c = 0; c < children.length; ++c) {
                    if (children[c].cppWidget.widgetId !== 1000)
                        views.push({ "z": children[c].z, "child": c, "widget": children[c].cppWidget });
                }
                views.sort(function (a, b) { return (a.z - b.z) || (a.child - b.child); });
                for (var v = 1; v < views.length; ++v)
                    verify(before(views[v - 1].widget, views[v].widget), "group " + g + ": widget "
                           + views[v].widget.widgetId + " drawn above " + views[v - 1].widget.widgetId);
            }
        }

        // Past a bound on groups, a set's groups grow instead: each frame that joins one walks all
        // the page joined so far. Where no layer draws a group, the groups keep their size.
        function test_groupsPerSetBounded() {
            page.viewsPerGroup = 4;
            page.groupsPerSetBound = 3;
            var widgets = "";
            for (var i = 0; i < 40; ++i)
                widgets += swatch(i + 1, (i % 10) * 0.1, Math.floor(i / 10) * 0.1, 0.1, 0.1, colours[i % 3]);
            _application.addLayout(2, false, 1, widgets);
            page.createContent();
            tryCompare(page, "revealing", false);
            var sizes = page.viewGroups.map(function (group) { return group.holder.children.length; });
            compare(sizes, page.groupsLayered ? [14, 14, 12] : [4, 4, 4, 4, 4, 4, 4, 4, 4, 4]);
            for (i = 0; i < page.dynamicallyCreatedLandscapeItems.length; ++i)
                verify(page.dynamicallyCreatedLandscapeItems[i].visible, "view " + i + " shown");
        }

        // A page within the bound shows at once; content torn down while it fills leaves the page
        // showing what comes next.
        function test_fillingHidesTheViews_data() {
            return [
                { tag: "within the bound", extra: 0, filling: false },
                { tag: "past the bound", extra: 1, filling: true }
            ];
        }

        function test_fillingHidesTheViews(data) {
            var count = page.viewsMadeAtOnceBound + data.extra;
            var widgets = "";
            for (var i = 0; i < count; ++i)
                widgets += swatch(i + 1, (i % 20) * 0.05, Math.floor(i / 20) * 0.05, 0.05, 0.05, colours[i % 3]);
            _application.addLayout(2, false, 1, widgets);
            var views = findChild(page, "views");
            page.createContent();
            compare(page.filling, data.filling);
            compare(views.visible, !data.filling);
            page.destroyContent();
            verify(!page.filling);
            verify(views.visible);
            _application.clearLayouts();
            _application.addLayout(2, false, 1, swatch(1, 0, 0, 0.5, 0.5, colours[0]));
            page.createContent();
            verify(views.visible);
            verify(page.dynamicallyCreatedLandscapeItems[0].visible);
            compare(page.dynamicallyCreatedLandscapeItems[0].parent.parent.parent, views);
        }

        // The groups shown in each frame presented, from the first frame after `start` runs until
        // one presents `groups` groups with the page no longer revealing.
        function groupsPerFrame(start, groups) {
            var window = root.Window.window;
            var counts = [];
            var record = function () {
                var shown = [];
                for (var g = 0; g < page.viewGroups.length; ++g) {
                    if (page.viewGroups[g].visible)
                        shown.push(g);
                }
                counts.push(shown);
            };
            window.frameSwapped.connect(record);
            try {
                start();
                tryVerify(function () {
                    return !page.revealing && counts.length > 0 && counts[counts.length - 1].length === groups;
                }, 5000);
            } finally {
                window.frameSwapped.disconnect(record);
            }
            return counts;
        }

        // Checks that the groups of `expected` joined in their order, at most one new in each frame
        // presented, and that all of them were shown in the end and no other.
        function verifyOneNewGroupAFrame(counts, expected) {
            var last = counts[counts.length - 1];
            compare(last, expected, "shown at last");
            var before = [];
            for (var f = 0; f < counts.length; ++f) {
                var shown = counts[f];
                verify(shown.length <= before.length + 1,
                       "frame " + f + " shows groups " + shown + " after " + before);
                for (var i = 0; i < shown.length; ++i)
                    compare(shown[i], expected[i], "frame " + f + " shows the groups in order");
                before = shown;
            }
            verify(counts.length >= expected.length, counts.length + " frames for " + expected.length + " groups");
        }

        // Once made, the page's groups join the scene one a frame in their stacking order, each after
        // the frame showing the one before was presented; a page torn down on the way shows nothing
        // of it, and the next shows whole.
        function test_groupsJoinOneAFrame_data() {
            return [
                { tag: "made at once", groups: 5, extra: 2 },
                { tag: "made in slices", groups: 40, extra: 3 }
            ];
        }

        function test_groupsJoinOneAFrame(data) {
            page.viewsPerGroup = 4;
            var count = data.groups * 4 + data.extra;
            var groups = data.groups + (data.extra > 0 ? 1 : 0);
            var widgets = "";
            for (var i = 0; i < count; ++i)
                widgets += swatch(i + 1, (i % 20) * 0.05, Math.floor(i / 20) * 0.05, 0.05, 0.05, colours[i % 3]);
            _application.addLayout(2, false, 1, widgets);
            var counts = groupsPerFrame(function () {
                page.createContent();
                compare(page.filling, count > page.viewsMadeAtOnceBound);
                if (!page.filling)
                    compare(page.groupsEntered, 1, "the first group joins with the page");
            }, groups);
            compare(page.viewGroups.length, groups);
            var expected = [];
            for (var g = 0; g < groups; ++g)
                expected.push(g);
            verifyOneNewGroupAFrame(counts, expected);
            for (i = 0; i < page.dynamicallyCreatedLandscapeItems.length; ++i)
                verify(page.dynamicallyCreatedLandscapeItems[i].visible, "view " + i + " shown");
            compare(page.dynamicallyCreatedLandscapeItems.length, count);

            page.destroyContent();
            compare(page.groupsEntered, 0);
            verify(!page.revealing);
            page.createContent();
            verify(page.filling || page.revealing, "on its way");
            page.destroyContent();
            verify(!page.revealing);
            verify(!page.filling);
            wait(50);
            compare(page.viewGroups.length, 0);
            page.viewsPerGroup = 256;
            page.createContent();
            tryCompare(page, "percentIncubationCompleted", 100);
            tryCompare(page, "revealing", false);
            compare(page.viewGroups.length, 1);
            verify(page.viewGroups[0].visible);
        }

        // Each group that joined is drawn by its layer where the software scene graph draws (as
        // here): made out of the window, its layer's drawing item joins the page with it.
        function test_joinedGroupsLayered() {
            page.viewsPerGroup = 4;
            var count = 12;
            var widgets = "";
            for (var i = 0; i < count; ++i)
                widgets += swatch(i + 1, (i % 4) * 0.25, Math.floor(i / 4) * 0.3, 0.2, 0.2, colours[i % 3]);
            _application.addLayout(2, false, 1, widgets);
            page.createContent();
            tryCompare(page, "revealing", false);
            compare(page.viewGroups.length, 3);
            var views = findChild(page, "views");
            var layers = [];
            for (i = 0; i < views.children.length; ++i) {
                if (String(views.children[i]).indexOf("ShaderEffectSource") >= 0)
                    layers.push(views.children[i]);
            }
            compare(layers.length, page.groupsLayered ? 3 : 0);
            for (i = 0; i < layers.length; ++i) {
                verify(layers[i].visible, "layer " + i + " shown");
                compare(layers[i].sourceItem, page.viewGroups[i]);
                compare([layers[i].x, layers[i].y, layers[i].width, layers[i].height],
                        [page.viewGroups[i].x, page.viewGroups[i].y, page.viewGroups[i].width, page.viewGroups[i].height]);
            }
            // Each group, and so its layer, spans its row of views, the hidden tails under them
            // (they may show later) and two pixels around them, in whole pixels, within the page.
            var rows = [[0, 122], [88, 124], [178, 122]];
            for (var g = 0; g < 3; ++g) {
                var group = page.viewGroups[g];
                compare([group.x, group.y, group.width, group.height], [0, rows[g][0], 382, rows[g][1]], "group " + g);
                compare(group.holder.x, -group.x);
                compare(group.holder.y, -group.y);
                compare(group.holder.width, views.width);
            }
        }

        // What a view draws past its own place (a caption under a fader) lies within its group's
        // layer, which covers no more of the page than its views draw.
        function test_layerHoldsWhatViewsDrawPastTheirPlace() {
            page.viewsPerGroup = 2;
            _application.addLayout(2, false, 1, '<Widget id="1" type="swatch:#d02010:below" x="0.1" y="0.1" width="0.2" height="0.2"/>'
                                   + swatch(2, 0.6, 0.1, 0.2, 0.2, "#1040c0")
                                   + '<Widget id="3" type="swatch:#20c040:below" x="0.6" y="0.6" width="0.2" height="0.2"/>');
            page.createContent();
            tryCompare(page, "revealing", false);
            compare(page.viewGroups.length, 2);
            // The first group reaches down to the end of the first view's tail.
            compare(page.viewGroups[0].y + page.viewGroups[0].height, 0.5 * 300 + 2);
            // Each view's drawing, its tail included, lies within its group, and so within the
            // layer that draws the group.
            for (var i = 0; i < page.dynamicallyCreatedLandscapeItems.length; ++i) {
                var view = page.dynamicallyCreatedLandscapeItems[i];
                var group = view.parent.parent;
                var tail = findChild(view, "tail");
                var drawn = view.mapToItem(group, 0, 0, view.width, tail.visible ? 2 * view.height : view.height);
                // To a thousandth of a pixel: the fractions are kept in single precision.
                verify(drawn.x >= -0.001 && drawn.y >= -0.001 && drawn.x + drawn.width <= group.width + 0.001
                       && drawn.y + drawn.height <= group.height + 0.001, "view " + i + " drawn within its group");
            }
        }

        // A group joins with its images at the size they are shown at: rendered once in the
        // window, not first at a stand-in size and again a moment after the group was drawn.
        function test_groupJoinsWithItsImagesAtTheirSize() {
            page.viewsPerGroup = 4;
            var widgets = "";
            for (var i = 0; i < 12; ++i)
                widgets += '<Widget id="' + (i + 1) + '" type="swatch:#d02010:image" x="' + ((i % 4) * 0.25) + '" y="'
                        + (Math.floor(i / 4) * 0.3) + '" width="0.2" height="0.2"/>';
            _application.addLayout(2, false, 1, widgets);
            var joined = [];
            var window = root.Window.window;
            // Looked at as each frame is synchronised: what a group draws first.
            var check = function () {
                for (var g = 0; g < page.viewGroups.length; ++g) {
                    var group = page.viewGroups[g];
                    if (!group.visible || joined.indexOf(g) >= 0)
                        continue;
                    joined.push(g);
                    for (var v = 0; v < group.holder.children.length; ++v) {
                        var image = findChild(group.holder.children[v], "image");
                        compare(image.renderedSize, Qt.size(80, 60), "group " + g + " view " + v);
                        compare(image.sizeDue, -1);
                    }
                }
            };
            window.afterAnimating.connect(check);
            try {
                page.createContent();
                tryCompare(page, "revealing", false);
                wait(50);
            } finally {
                window.afterAnimating.disconnect(check);
            }
            compare(joined, [0, 1, 2]);
        }

        // A change of orientation hides the set going out at once and shows the other one group a
        // frame; a window resized within its orientation keeps every group.
        function test_orientationSetJoinsOneAFrame() {
            page.viewsPerGroup = 4;
            var landscape = "";
            var portrait = "";
            for (var i = 0; i < 14; ++i) {
                landscape += swatch(i + 1, (i % 5) * 0.2, Math.floor(i / 5) * 0.2, 0.1, 0.1, colours[0]);
                portrait += swatch(i + 1, (i % 5) * 0.2, Math.floor(i / 5) * 0.2, 0.1, 0.1, colours[1]);
            }
            _application.addLayout(2, false, 1, landscape);
            _application.addLayout(1, false, 1, portrait);
            var counts = groupsPerFrame(function () {
                page.createContent();
            }, 4);
            // Landscape groups 0-3, portrait 4-7.
            compare(page.viewGroups.length, 8);
            verifyOneNewGroupAFrame(counts, [0, 1, 2, 3]);

            counts = groupsPerFrame(function () {
                holder.width = 300;
                holder.height = 400;
                compare(page.landscape, false);
                for (var g = 0; g < 4; ++g)
                    verify(!page.viewGroups[g].visible, "landscape group " + g + " hidden at once");
            }, 4);
            verifyOneNewGroupAFrame(counts, [4, 5, 6, 7]);
            for (i = 0; i < page.dynamicallyCreatedPortraitItems.length; ++i)
                verify(page.dynamicallyCreatedPortraitItems[i].visible, "portrait view " + i + " shown");

            holder.width = 320;
            wait(50);
            verify(!page.revealing);
            for (var g = 4; g < 8; ++g)
                verify(page.viewGroups[g].visible, "portrait group " + g + " stays");
            compare(page.viewGroups[4].holder.width, 320);
            // The group's extent keeps its share of the page: four 0.1 wide views 0.2 apart.
            compare(page.viewGroups[4].width, Math.ceil((0.7 * 300 + 2) / 300 * 320));
        }

        // A widget whose view cannot be loaded is left out with its children; the rest is built and
        // the progress stays below 100.
        function test_failedComponentLeftOut() {
            var urls = _application.qmlUrls;
            urls["tab_container"] = Qt.resolvedUrl("Missing.qml");
            _application.qmlUrls = urls;
            _application.addLayout(2, false, 1, tabs(1) + swatch(100, 0, 0, 0.1, 0.1, "#20c040"));
            page.createContent();
            compare(page.dynamicallyCreatedLandscapeItems.length, 1);
            compare(page.dynamicallyCreatedLandscapeItems[0].cppWidget, _application.findWidget(0, 100));
            compare(pendingCount(), 0);
            wait(50);
            compare(page.itemsCompletedIncubation, 1);
            compare(page.percentIncubationCompleted, 16);
            compare(_application.completionItemCount(), 0);
        }

        // The ids of `items`' widgets, in the list's order.
        function widgetIds(items) {
            return items.map(function (item) { return item ? item.cppWidget.widgetId : null; });
        }

        // Top-level widgets of `top` ({ z, ids }, ids their own and their children's in the walk) by
        // z, then in the document's order: the walk of the page's views.
        function walked(top) {
            var order = top.map(function (entry, index) { return index; });
            order.sort(function (a, b) { return (top[a].z - top[b].z) || (a - b); });
            var ids = [];
            for (var i = 0; i < order.length; ++i)
                ids = ids.concat(top[order[i]].ids);
            return ids;
        }

        // Whatever order views are made in (those left to the engine, a hidden tab's hurried last
        // first), each set's list holds them in the page's walk: top-level views by z and then in
        // the document's order, a container's children after it; and the page shows whole.
        function test_madeViewsListedInTheWalksOrder_data() {
            return [
                { tag: "made at once", atOnce: 60000 },
                { tag: "nothing made at once", atOnce: 0 }
            ];
        }

        function test_madeViewsListedInTheWalksOrder(data) {
            page.atOnceMilliseconds = data.atOnce;
            page.viewsPerGroup = 4;
            var tabIds = function (id) {
                return [id, id + 1, id + 10, id + 20, id + 21];
            };
            var landscape = [
                { z: 1, xml: swatch(1, 0, 0, 0.1, 0.1, colours[0]).replace("/>", ' z="1"/>'), ids: [1] },
                { z: 0, xml: tabs(10), ids: tabIds(10) },
                { z: 0, xml: swatch(2, 0.2, 0, 0.1, 0.1, colours[1]), ids: [2] },
                { z: 2, xml: tabs(100, 2), ids: tabIds(100) },
                { z: 1, xml: swatch(3, 0.4, 0, 0.1, 0.1, colours[2]).replace("/>", ' z="1"/>'), ids: [3] },
                { z: 0, xml: tabs(200), ids: tabIds(200) }
            ];
            for (var i = 0; i < 8; ++i)
                landscape.push({ z: i % 3, xml: swatch(300 + i, 0.1 * i, 0.5, 0.1, 0.1, colours[i % 3]).replace(
                                     "/>", ' z="' + (i % 3) + '"/>'), ids: [300 + i] });
            var portrait = [
                { z: 0, xml: tabs(100), ids: tabIds(100) },
                { z: 0, xml: swatch(1, 0, 0, 0.1, 0.1, colours[0]), ids: [1] },
                { z: 0, xml: tabs(10), ids: tabIds(10) }
            ];
            var xml = function (top) {
                return top.map(function (entry) { return entry.xml; }).join("");
            };
            _application.addLayout(2, false, 1, xml(landscape));
            _application.addLayout(1, false, 1, xml(portrait));
            page.createContent();
            compare(page.itemsAddedToIncubation, 37);
            // The hidden tabs' views, hurried the last first where the engine has not made them yet.
            var hidden = [221, 210, 121, 110, 31, 20];
            for (i = 0; i < hidden.length; ++i) {
                if (page.widgetIdToIncubatorLookup[hidden[i]])
                    page.forceCompletion(hidden[i]);
            }
            tryCompare(page, "percentIncubationCompleted", 100);
            tryCompare(page, "revealing", false);
            compare(widgetIds(page.dynamicallyCreatedLandscapeItems), walked(landscape));
            compare(widgetIds(page.dynamicallyCreatedPortraitItems), walked(portrait));
            compare(pendingCount(), 0);
            compare(_application.completionItemCount(), 0);

            verify(findChild(page, "views").visible);
            for (var g = 0; g < page.viewGroups.length; ++g)
                compare(page.viewGroups[g].visible, page.viewGroups[g].landscapeSet, "group " + g);
            for (i = 0; i < page.dynamicallyCreatedLandscapeItems.length; ++i) {
                var view = page.dynamicallyCreatedLandscapeItems[i];
                compare(view.visible, view.cppWidget.isVisible, "landscape view of " + view.cppWidget.widgetId);
            }
            for (i = 0; i < page.dynamicallyCreatedPortraitItems.length; ++i)
                verify(!page.dynamicallyCreatedPortraitItems[i].visible, "portrait view " + i + " hidden");
        }

        // A page with more than createContent makes in its time: what is left is begun and made by
        // the slices, and every view is made, listed in the walk and shown, below the count bounds
        // as past them.
        function test_pagePastTheTimeBoundMadeWhole_data() {
            return [
                { tag: "within the count bounds", count: 60 },
                { tag: "past the count bounds", count: 700 }
            ];
        }

        function test_pagePastTheTimeBoundMadeWhole(data) {
            page.atOnceMilliseconds = 0;
            page.viewsPerGroup = 16;
            var top = [];
            for (var i = 0; i < data.count; ++i) {
                var z = (i * 7) % 3;
                top.push({ z: z, ids: [i + 1], xml: swatch(i + 1, (i % 20) * 0.05, Math.floor(i / 20) % 20 * 0.05, 0.05,
                                                            0.05, colours[i % 3]).replace("/>", ' z="' + z + '"/>') });
            }
            _application.addLayout(2, false, 1, top.map(function (entry) { return entry.xml; }).join(""));
            var views = findChild(page, "views");
            page.createContent();
            compare(page.itemsAddedToIncubation, data.count);
            compare(page.itemsCompletedIncubation, 0);
            compare(page.viewsToBegin.length, data.count);
            verify(page.filling);
            verify(!views.visible);

            tryCompare(page, "percentIncubationCompleted", 100);
            tryCompare(page, "revealing", false);
            verify(!page.filling);
            verify(views.visible);
            compare(page.itemsCompletedIncubation, data.count);
            compare(pendingCount(), 0);
            compare(_application.completionItemCount(), 0);
            compare(widgetIds(page.dynamicallyCreatedLandscapeItems), walked(top));
            for (i = 0; i < data.count; ++i)
                verify(page.dynamicallyCreatedLandscapeItems[i].visible, "view " + i + " shown");
            for (var g = 0; g < page.viewGroups.length; ++g)
                verify(page.viewGroups[g].visible, "group " + g + " shown");
        }

        function test_connectionBanner_data() {
            return [
                { tag: "all well", lost: false, all: true, demo: false, shown: false },
                { tag: "low time to live", lost: true, all: true, demo: false, shown: true },
                { tag: "a unit missing", lost: false, all: false, demo: false, shown: true },
                { tag: "demo mode never", lost: true, all: false, demo: true, shown: false }
            ];
        }

        function test_connectionBanner(data) {
            page.demoMode = data.demo;
            connection.lostCommsLowTTL = data.lost;
            connection.allUnitsConnectedAndAuthenticated = data.all;
            var banner = findChild(page, "connectionBanner");
            compare(page.showConnectionWarning, data.shown);
            compare(banner.visible, data.shown);
            compare(banner.height, 50);
            compare(banner.width, page.width);
            compare(banner.y, page.height - 50);
            compare(banner.z, 100);
            compare(findChild(banner, "bannerText").text, "Connection problem...");
            if (!data.shown)
                return;

            var moreInfo = findChild(banner, "moreInfoButton");
            var hide = findChild(banner, "hideButton");
            compare(moreInfo.width, 4 * moreInfo.height);
            compare(moreInfo.height, 25);
            compare(hide.width, 3 * hide.height);
            compare(hide.x + hide.width, banner.width - 10);
            mouseClick(moreInfo);
            compare(moreInfoSpy.count, 1);

            mouseClick(hide);
            verify(!banner.visible);
            // Hidden until the warning next changes: the unit coming back and going again shows it.
            connection.lostCommsLowTTL = false;
            connection.allUnitsConnectedAndAuthenticated = true;
            verify(!banner.visible);
            connection.allUnitsConnectedAndAuthenticated = false;
            verify(banner.visible);
        }

        function test_pageSize_data() {
            return [
                { tag: "free shape fills", fixed: false, aspect: 2, page: [0, 0, 400, 300], background: false },
                { tag: "wide ratio: full width", fixed: true, aspect: 2, page: [0, 50, 400, 200], background: true },
                { tag: "square ratio: full height", fixed: true, aspect: 1, page: [50, 0, 300, 300],
                  background: true },
                { tag: "a zero ratio fills", fixed: true, aspect: 0, page: [0, 0, 400, 300], background: false },
                { tag: "a negative ratio fills", fixed: true, aspect: -1, page: [0, 0, 400, 300],
                  background: false }
            ];
        }

        function test_pageSize(data) {
            _application.addLayout(0, data.fixed, data.aspect, swatch(1, 0, 0, 1, 1, colours[0]));
            page.createContent();
            compare([page.x, page.y, page.width, page.height], data.page);
            compare(page.color.toString(), "#ffffff");
            var background = findChild(page, "letterboxBackground");
            compare(background.visible, data.background);
            compare(background.color.toString(), Qt.rgba(0.07, 0.13, 0.15, 1).toString());
            compare([page.mapToItem(holder, background.x, background.y).x, background.width], [0, 400]);
            // The widget fills the page, whatever its shape.
            var item = page.dynamicallyCreatedLandscapeItems[0];
            compare([item.width, item.height], [data.page[2], data.page[3]]);
        }

        // Content built and torn down many times in a row, pending creations included, the
        // configuration replaced in between: no item is left, none is added twice, and the
        // progress never passes 100.
        function test_recreateLeavesNothing() {
            var baseline = countItems(page);
            var highest = 0;
            page.percentIncubationCompletedChanged.connect(function () {
                highest = Math.max(highest, page.percentIncubationCompleted);
            });
            for (var round = 0; round < 24; ++round) {
                if (round % 6 === 0) {
                    _application.clearLayouts();
                    _application.addLayout(0, false, 1, tabs(1) + swatch(100, 0, 0, 0.1, 0.1, "#20c040"));
                    _application.addLayout(0, false, 1, tabs(1));
                }
                page.createContent();
                if (round % 3 === 1)
                    wait(0);
                else if (round % 3 === 2)
                    tryCompare(page, "percentIncubationCompleted", 100);
                if (round % 4 === 3)
                    _application.clearLayouts();
                page.destroyContent();
                compare(pendingCount(), 0);
                compare(page.dynamicallyCreatedLandscapeItems.length + page.dynamicallyCreatedPortraitItems.length, 0);
            }
            _application.clearLayouts();
            _application.addLayout(0, false, 1, tabs(1) + swatch(100, 0, 0, 0.1, 0.1, "#20c040"));
            _application.addLayout(0, false, 1, tabs(1));
            page.createContent();
            page.destroyContent();
            page.createContent();
            tryCompare(page, "percentIncubationCompleted", 100);
            wait(50);
            compare(page.itemsCompletedIncubation, 11);
            compare(page.dynamicallyCreatedLandscapeItems.length, 6);
            compare(page.dynamicallyCreatedPortraitItems.length, 5);
            compare(_application.completionItemCount(), 0);
            verify(highest <= 100, "progress reached " + highest);

            page.destroyContent();
            tryVerify(function () {
                return countItems(page) === baseline;
            }, 5000, "items left: " + (countItems(page) - baseline));
            compare(_application.completionItemCount(), 0);
        }
    }
}
