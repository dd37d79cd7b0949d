import QtQuick 2.15
import QtQuick.Window 2.15
import MainActivitySingleton 1.0
import "qrc:/Widgets"

// The layouts of the current configuration as widget views: one set for landscape and one for
// portrait, created asynchronously (a hidden widget's view only when the engine gets to it or the
// widget becomes visible), and a banner while the units cannot all be reached.
Rectangle {
    id: contentPage

    // The made views, each at its place in the walk of its set's widgets (top-level views by their
    // rank, a container's children after it in their order), whatever order they are made in.
    property var dynamicallyCreatedLandscapeItems: []
    property var dynamicallyCreatedPortraitItems: []
    // Beside each list, its views' places: [rank], then a child's index below each container.
    property var landscapeItemPlaces: []
    property var portraitItemPlaces: []
    // widget id -> pending creations of that id, one per layout set: ids repeat across layouts.
    property var widgetIdToIncubatorLookup: ({})
    // View URL -> its component: one per view type, not one per widget.
    property var componentForUrl: ({})
    property bool landscape: parent ? parent.width >= parent.height : true
    property bool singleLayoutIsAnyOrientation: false
    property bool fixedAspectRatio: landscape ? landscapeFixedAspectRatio : portraitFixedAspectRatio
    property real aspectRatio: landscape ? landscapeAspectRatio : portraitAspectRatio
    property bool landscapeFixedAspectRatio: false
    property bool portraitFixedAspectRatio: false
    property real landscapeAspectRatio: 1.0
    property real portraitAspectRatio: 1.0
    property bool createdLandscape: false
    property bool createdPortrait: false
    property int itemsAddedToIncubation: 0
    // Shown views made at once by one createContent, the rest left to the engine, which incubates
    // them a few milliseconds a frame: thousands made at once held the window for seconds. Enough
    // for a page of a hundred or so light widgets to show whole at once.
    readonly property int viewsMadeAtOnceBound: 128
    property int viewsMadeAtOnce: 0
    property int viewsBegun: 0
    // The shown views past the bound, made in slices between frames (the engine alone gives them
    // a few milliseconds a frame, which at thousands of views takes minutes where frames are dear).
    property var shownViewsWaiting: []
    property int shownViewsNext: 0
    // Top-level views begun by one createContent, the rest begun by the slices in their stacking
    // order: beginning a view's creation costs too, and thousands begun at once held the window
    // for half a second.
    property int viewsBegunAtOnceBound: 512
    // And both stop once createContent has taken about a frame: 128 heavy views (faders, meters)
    // made at once held the window 80-135 ms. The slices make the rest.
    property int atOnceMilliseconds: 12
    // When the last createContent stopped making and beginning views (Date.now()).
    property real atOnceDeadline: 0
    property var viewsToBegin: []
    property int viewsToBeginNext: 0
    // While shown views wait for their slices the page's views are kept out of the scene and shown
    // together once the last is made: every frame draws the whole page, so frames drawing a page
    // that grows between them cost the square of its views.
    property bool filling: false
    // Top-level views go into groups of at most `viewsPerGroup`, in their stacking order. Under the
    // software scene graph each group is drawn by a renderer of its own (a layer): one renderer's
    // first frame grows with the square of its nodes, as each node is weighed against the regions
    // of all drawn before it, so groups of a bounded size keep a page's cost linear.
    // A group's first frame is its layer's: 256 heavy views held the window 0.2-0.5 s, more than
    // half of it the regions, which grow with the square of the nodes drawn at once; 64 held it
    // 35-60 ms, 32 about 30. The layer covers only what its views draw (`measureGroup`), so that
    // small groups cost neither a page's pixels each nor a page's drawing whenever one of them
    // changes. Without layers (OpenGL) every frame draws every group joined, and groups of 64
    // took twice as long to join as of 256.
    readonly property bool groupsLayered: GraphicsInfo.api === GraphicsInfo.Software
    property int viewsPerGroup: groupsLayered ? 32 : 256
    // Yet no more groups than this to a set, larger groups past it: every frame walks all the
    // nodes joined so far, so frames enough for thousands of small groups made joining a page
    // grow with the square of its views (10,000 widgets in groups of 32: 26 s, against 15 s).
    property int groupsPerSetBound: 160
    // What a top-level view's z grows by with each view before it in the stacking order: 20,000
    // views stay within a fiftieth of their widget's z.
    readonly property real stackingStep: 1e-6
    // The size of the groups of the set being made.
    property int groupSize: viewsPerGroup
    property var viewGroups: []
    // A group is made out of the window, and once the page is made the groups of the set in view
    // join it one a frame, each after the frame showing the one before was presented: a frame
    // then draws one group for the first time and only composes those already drawn, where the
    // whole page at once held the window for seconds. Out of the window, the views cost the
    // window's frames nothing while they are made and wait. A change of orientation brings the
    // other set's groups in so. `revealing` holds from the page's creation until the last group
    // of the set in view joined.
    property int groupsEntered: 0
    property bool revealing: false
    // A group entered and no frame has been synchronised since: the next waits for one.
    property bool groupAwaitingFrame: false
    property Item openGroup: null
    property int openGroupCount: 0
    property int itemsCompletedIncubation: 0
    property int percentIncubationCompleted: itemsAddedToIncubation > 0
        ? Math.floor(100 * itemsCompletedIncubation / itemsAddedToIncubation) : 100
    property bool demoMode: false
    readonly property QtObject connectionInterface: _application && _application.currentConfig
        ? _application.currentConfig.connectionInterface || null : null
    property bool showConnectionWarning: !demoMode && connectionInterface !== null
        && (connectionInterface.lostCommsLowTTL || !connectionInterface.allUnitsConnectedAndAuthenticated)

    readonly property int layoutCount: _application && _application.currentConfig
        && _application.currentConfig.layouts ? _application.currentConfig.layouts.count : 0
    // Raised by destroyContent: a creation started for earlier content finds itself stale.
    property int contentGeneration: 0
    // A ratio that is not positive cannot shape the page: it fills its holder then.
    readonly property bool letterboxed: fixedAspectRatio && aspectRatio > 0

    signal showConnectingToUnitsPage

    color: "white"

    // The holder is the parent: with a fixed aspect ratio the page is the largest centred rectangle
    // of that ratio inside it.
    readonly property real holderWidth: parent ? parent.width : 0
    readonly property real holderHeight: parent ? parent.height : 0
    width: letterboxed ? Math.min(holderHeight * aspectRatio, holderWidth) : holderWidth
    height: letterboxed ? Math.min(holderWidth / aspectRatio, holderHeight) : holderHeight
    x: (holderWidth - width) / 2
    y: (holderHeight - height) / 2

    onLandscapeChanged: {
        updateLandscapePortraitVisibility();
        // The set coming into view joins group by group too; a reveal on its way picks it up.
        if (!singleLayoutIsAnyOrientation && !revealing)
            startRevealing();
    }
    onShowConnectionWarningChanged: connectionBanner.visible = showConnectionWarning

    function createContent() {
        // Content still there would otherwise be doubled.
        destroyContent();
        widgetIdToIncubatorLookup = {};
        createdLandscape = false;
        createdPortrait = false;
        itemsAddedToIncubation = 0;
        itemsCompletedIncubation = 0;
        viewsMadeAtOnce = 0;
        viewsBegun = 0;
        atOnceDeadline = Date.now() + atOnceMilliseconds;

        var layouts = _application.currentConfig ? _application.currentConfig.layouts : null;
        var count = layouts ? layouts.count : 0;
        var landscapeLayout = null;
        var portraitLayout = null;
        for (var i = 0; i < count; ++i) {
            var layout = layouts.get(i);
            var orientation = layout.orientation;
            var toLandscape = orientation === 0 || orientation === 2 || _application.isDesktop;
            var toPortrait = orientation === 0 || orientation === 1;
            if (toLandscape && !landscapeLayout) {
                landscapeLayout = layout;
                landscapeFixedAspectRatio = layout.fixedAspectRatio;
                landscapeAspectRatio = layout.aspectRatio;
            } else if (toPortrait && !portraitLayout) {
                portraitLayout = layout;
                portraitFixedAspectRatio = layout.fixedAspectRatio;
                portraitAspectRatio = layout.aspectRatio;
            }
        }
        // Both sets are counted before either is built, so the progress only ever rises.
        if (landscapeLayout)
            itemsAddedToIncubation += landscapeLayout.getTotalNumWidgets();
        if (portraitLayout)
            itemsAddedToIncubation += portraitLayout.getTotalNumWidgets();
        if (landscapeLayout) {
            createLayout(landscapeLayout, true);
            createdLandscape = true;
        }
        if (portraitLayout) {
            createLayout(portraitLayout, false);
            createdPortrait = true;
        }
        if (!createdLandscape)
            landscapeFixedAspectRatio = false;
        if (!createdPortrait)
            portraitFixedAspectRatio = false;

        if (count === 1) {
            singleLayoutIsAnyOrientation = layouts.get(0).orientation === 0 || _application.isDesktop;
            if (singleLayoutIsAnyOrientation)
                MainActivity.lockOrientation(false, false);
            else
                MainActivity.lockOrientation(true, createdPortrait);
        } else {
            MainActivity.lockOrientation(false, false);
            singleLayoutIsAnyOrientation = false;
        }

        if (singleLayoutIsAnyOrientation) {
            if (createdLandscape) {
                portraitFixedAspectRatio = landscapeFixedAspectRatio;
                portraitAspectRatio = landscapeAspectRatio;
            } else {
                landscapeFixedAspectRatio = portraitFixedAspectRatio;
                landscapeAspectRatio = portraitAspectRatio;
            }
        }
        updateLandscapePortraitVisibility();
        startRevealing();
    }

    function createLayout(layout, addToLandscapeItems) {
        var widgets = layout.widgets;
        var count = widgets.count;
        // By z, then in the document's order, as siblings of one parent stack: each group then
        // lies wholly above the one before.
        var order = [];
        var zs = [];
        for (var i = 0; i < count; ++i) {
            order.push(i);
            zs.push(widgets.get(i).z);
        }
        order.sort(function (a, b) {
            return (zs[a] - zs[b]) || (a - b);
        });
        openGroup = null;
        groupSize = groupsLayered ? Math.max(viewsPerGroup, Math.ceil(count / Math.max(1, groupsPerSetBound)))
                                  : viewsPerGroup;
        for (i = 0; i < count; ++i) {
            var cppWidget = widgets.get(order[i]);
            var group = groupFor(addToLandscapeItems);
            // Once one waits, all after it do: the slices begin them in the stacking order.
            if (viewsToBegin.length === 0 && viewsBegun < viewsBegunAtOnceBound && Date.now() < atOnceDeadline) {
                ++viewsBegun;
                createWidget(cppWidget, group, addToLandscapeItems, i);
            } else {
                viewsToBegin.push({ "cppWidget": cppWidget, "group": group, "landscape": addToLandscapeItems, "rank": i });
                filling = true;
                if (!creationSlices.running)
                    creationSlices.start();
            }
        }
    }

    function groupFor(addToLandscapeItems) {
        if (!openGroup || openGroupCount >= groupSize) {
            openGroup = viewGroup.createObject(null, { "landscapeSet": addToLandscapeItems });
            viewGroups.push(openGroup);
            openGroupCount = 0;
        }
        ++openGroupCount;
        return openGroup.holder;
    }

    function destroyContent() {
        // Pending creations are finished and thrown away at once: left running they would add
        // items of the old content to the new one.
        ++contentGeneration;
        var lookup = widgetIdToIncubatorLookup;
        widgetIdToIncubatorLookup = {};
        for (var id in lookup) {
            var pending = lookup[id];
            for (var i = 0; i < pending.length; ++i) {
                pending[i].incubator.forceCompletion();
                releaseWidget(pending[i].cppWidget);
            }
        }
        shownViewsWaiting = [];
        shownViewsNext = 0;
        viewsToBegin = [];
        viewsToBeginNext = 0;
        filling = false;
        revealing = false;
        groupsEntered = 0;
        groupAwaitingFrame = false;
        revealRescue.stop();
        destroyItems(dynamicallyCreatedLandscapeItems);
        destroyItems(dynamicallyCreatedPortraitItems);
        dynamicallyCreatedLandscapeItems = [];
        dynamicallyCreatedPortraitItems = [];
        landscapeItemPlaces = [];
        portraitItemPlaces = [];
        openGroup = null;
        destroyItems(viewGroups);
        viewGroups = [];
    }

    function destroyItems(items) {
        for (var i = 0; i < items.length; ++i) {
            // A container's destruction may have taken its children's items already.
            if (items[i])
                items[i].destroy();
        }
    }

    // The widget may have gone with its configuration already; it then holds nothing of ours.
    function releaseWidget(cppWidget) {
        if (cppWidget && typeof cppWidget.removeCompletionItem === "function")
            cppWidget.removeCompletionItem(contentPage);
    }

    function forceCompletion(widgetId) {
        var pending = widgetIdToIncubatorLookup[widgetId];
        if (!pending || pending.length === 0) {
            console.log("Error - view incubator not found");
            return;
        }
        // The widget that became visible is hurried; a widget of the same id in the other layout
        // keeps its own pace. Called for no visible widget, every pending one is hurried.
        var chosen = pending.filter(function (entry) {
            return entry.cppWidget && entry.cppWidget.isVisible;
        });
        if (chosen.length === 0)
            chosen = pending.slice();
        for (var i = 0; i < chosen.length; ++i) {
            chosen[i].incubator.forceCompletion();
            removePending(widgetId, chosen[i].landscape);
        }
    }

    function removePending(widgetId, addToLandscapeItems) {
        var pending = widgetIdToIncubatorLookup[widgetId];
        if (!pending)
            return;
        pending = pending.filter(function (entry) {
            return entry.landscape !== addToLandscapeItems;
        });
        if (pending.length === 0)
            delete widgetIdToIncubatorLookup[widgetId];
        else
            widgetIdToIncubatorLookup[widgetId] = pending;
    }

    // A top-level view comes with its `rank` in the stacking order: its z then lies a little above
    // its widget's, by the rank. Siblings of one z stack in the order they were made, and the
    // engine makes the views past those made at once in an order of its own: views of one z that
    // overlap, later ones meant to lie above, came out the other way round. `place` is the view's
    // place in the walk of the set's widgets, [rank] for a top-level view.
    function createWidget(cppWidget, parentItem, addToLandscapeItems, rank, place) {
        if (place === undefined)
            place = [rank];
        var url = _application.getQmlUrlForType(cppWidget.type);
        var component = componentForUrl[url];
        if (!component) {
            component = Qt.createComponent(url);
            componentForUrl[url] = component;
        }
        if (component.status !== Component.Ready) {
            console.log("Error creating component " + url + ": " + component.errorString());
            return;
        }
        var properties = { "cppWidget": cppWidget, "runner": true };
        if (rank !== undefined)
            properties.z = cppWidget.z + rank * stackingStep;
        var incubator = component.incubateObject(parentItem, properties);
        if (!incubator) {
            console.log("Error creating object");
            return;
        }
        // A container's children need its view now; a shown widget past the bound waits its turn
        // with the hidden ones, or is hurried when asked for.
        if (cppWidget.isContainer
                || (cppWidget.isVisible && viewsMadeAtOnce < viewsMadeAtOnceBound && Date.now() < atOnceDeadline)) {
            ++viewsMadeAtOnce;
            incubator.forceCompletion();
        }

        if (incubator.status === Component.Ready) {
            finishCreateWidget(cppWidget, parentItem, incubator.object, addToLandscapeItems, place);
            return;
        }
        if (incubator.status === Component.Error) {
            console.log("Error creating object");
            return;
        }

        var widgetId = cppWidget.widgetId;
        var generation = contentGeneration;
        var entry = { "incubator": incubator, "cppWidget": cppWidget, "landscape": addToLandscapeItems };
        var pending = widgetIdToIncubatorLookup[widgetId] || [];
        pending.push(entry);
        widgetIdToIncubatorLookup[widgetId] = pending;
        cppWidget.addCompletionItem(contentPage);
        if (cppWidget.isVisible) {
            shownViewsWaiting.push({ "incubator": incubator, "generation": generation });
            filling = true;
            if (!creationSlices.running)
                creationSlices.start();
        }
        incubator.onStatusChanged = function (status) {
            if (generation !== contentGeneration) {
                if (status === Component.Ready && incubator.object)
                    incubator.object.destroy();
                return;
            }
            if (status === Component.Ready) {
                finishCreateWidget(cppWidget, parentItem, incubator.object, addToLandscapeItems, place);
            } else if (status === Component.Error) {
                console.log("Error creating object");
                removePending(widgetId, addToLandscapeItems);
                releaseWidget(cppWidget);
            }
        };
    }

    // One slice of the views still to begin and then of the waiting shown views, 8 ms at most:
    // half a frame, the other half left to the window's own work (what the slices make is out of
    // the scene until the last is made).
    function makeShownViewsSlice() {
        var end = Date.now() + 8;
        var toBegin = viewsToBegin;
        while (viewsToBeginNext < toBegin.length && Date.now() < end) {
            var begin = toBegin[viewsToBeginNext];
            toBegin[viewsToBeginNext++] = null;
            // A widget gone with its configuration since has no view to make.
            if (begin.cppWidget)
                createWidget(begin.cppWidget, begin.group, begin.landscape, begin.rank);
        }
        var waiting = shownViewsWaiting;
        while (shownViewsNext < waiting.length && Date.now() < end) {
            var entry = waiting[shownViewsNext];
            waiting[shownViewsNext++] = null;
            if (entry.generation === contentGeneration && entry.incubator.status === Component.Loading)
                entry.incubator.forceCompletion();
        }
        if (viewsToBeginNext < toBegin.length || shownViewsNext < shownViewsWaiting.length) {
            creationSlices.start();
        } else {
            shownViewsWaiting = [];
            shownViewsNext = 0;
            viewsToBegin = [];
            viewsToBeginNext = 0;
            filling = false;
            revealNextGroup();
        }
    }

    function groupInSet(group) {
        return singleLayoutIsAnyOrientation || group.landscapeSet === landscape;
    }

    function startRevealing() {
        revealing = viewGroups.length > 0;
        revealNextGroup();
    }

    // Brings the next group of the set in view into the window; with no window to present
    // frames, all of them at once.
    function revealNextGroup() {
        if (!revealing || filling || groupAwaitingFrame)
            return;
        var groups = viewGroups;
        var window = contentPage.Window.window;
        var all = !window || !window.visible;
        var enteredOne = false;
        for (var g = 0; g < groups.length; ++g) {
            var group = groups[g];
            if (group.parent !== null || !groupInSet(group))
                continue;
            if (enteredOne)
                break;
            group.parent = views;
            measureGroup(group);
            ++groupsEntered;
            enteredOne = !all;
        }
        revealing = g < groups.length;
        groupAwaitingFrame = revealing && enteredOne;
        if (revealing)
            revealRescue.restart();
        else
            revealRescue.stop();
    }

    // Takes the part of the page that the views of `group` draw on as the extent of its layer,
    // and renders their images waiting for their size at it now: in the window, as the group
    // joins, so that its first frame is its only one and not followed by another for them.
    function measureGroup(group) {
        var holder = group.holder;
        var extent = { "left": Infinity, "top": Infinity, "right": -Infinity, "bottom": -Infinity };
        var views = holder.children;
        for (var i = 0; i < views.length; ++i)
            measureItem(views[i], holder, extent);
        var w = holder.width;
        var h = holder.height;
        if (!(extent.right > extent.left && extent.bottom > extent.top) || w <= 0 || h <= 0) {
            group.extent = Qt.rect(0, 0, 1, 1);
            return;
        }
        // Antialiased edges reach a pixel out; within the page, as a layer of the page was.
        var left = Math.max(0, extent.left - 2);
        var top = Math.max(0, extent.top - 2);
        var right = Math.min(w, extent.right + 2);
        var bottom = Math.min(h, extent.bottom + 2);
        group.extent = right > left && bottom > top ? Qt.rect(left / w, top / h, (right - left) / w, (bottom - top) / h)
                                                    : Qt.rect(0, 0, 0, 0);
    }

    // Grows `extent` by what `item` and the items below it draw, in `holder`'s frame; hidden ones
    // too, by their boxes, as they may show later (another tab, a caption given its text) and the
    // layer draws nothing past its edge.
    function measureItem(item, holder, extent) {
        if (item.sizeDue >= 0)
            DeferredSize.settle(item);
        var w = item.width;
        var h = item.height;
        // A text drawn wider or higher than its box (centred or not) reaches past it. A hidden
        // text's size is not asked: that would lay out texts nobody sees.
        var shown = item.visible;
        var overX = shown ? Math.max(0, (item.paintedWidth || 0) - w) : 0;
        var overY = shown ? Math.max(0, (item.paintedHeight || 0) - h) : 0;
        if (w + overX > 0 && h + overY > 0) {
            var box = item.mapToItem(holder, -overX, -overY, w + 2 * overX, h + 2 * overY);
            extent.left = Math.min(extent.left, box.x);
            extent.top = Math.min(extent.top, box.y);
            extent.right = Math.max(extent.right, box.x + box.width);
            extent.bottom = Math.max(extent.bottom, box.y + box.height);
        }
        var children = item.children;
        for (var i = 0; i < children.length; ++i)
            measureItem(children[i], holder, extent);
    }

    function finishCreateWidget(cppWidget, parentItem, widgetItem, addToLandscapeItems, place) {
        ++itemsCompletedIncubation;
        cppWidget.removeCompletionItem(contentPage);
        removePending(cppWidget.widgetId, addToLandscapeItems);
        if (addToLandscapeItems)
            listMadeView(dynamicallyCreatedLandscapeItems, landscapeItemPlaces, widgetItem, place);
        else
            listMadeView(dynamicallyCreatedPortraitItems, portraitItemPlaces, widgetItem, place);
        // An item finished after the content was laid out must not show in the other orientation.
        if (!singleLayoutIsAnyOrientation)
            widgetItem.visible = addToLandscapeItems === landscape;
        createSubWidgets(cppWidget, parentItem, widgetItem, addToLandscapeItems, place);
    }

    // Whether place `a` comes before (< 0) or after (> 0) place `b` in the walk: a container
    // before its children.
    function comparePlaces(a, b) {
        var n = Math.min(a.length, b.length);
        for (var i = 0; i < n; ++i) {
            if (a[i] !== b[i])
                return a[i] - b[i];
        }
        return a.length - b.length;
    }

    // Views are made in an order of their own (past those made at once, the engine's, or as their
    // widgets show): each goes in at its place, mostly the end.
    function listMadeView(items, places, item, place) {
        var low = 0;
        var high = items.length;
        if (high === 0 || comparePlaces(places[high - 1], place) < 0) {
            low = high;
        } else {
            while (low < high) {
                var middle = (low + high) >> 1;
                if (comparePlaces(places[middle], place) < 0)
                    low = middle + 1;
                else
                    high = middle;
            }
        }
        items.splice(low, 0, item);
        places.splice(low, 0, place);
    }

    function createSubWidgets(cppWidget, parentItem, widgetItem, addToLandscapeItems, place) {
        if (!cppWidget.isContainer)
            return;
        if (typeof widgetItem.getContainer !== "function") {
            console.log("Error creating object: the view of " + cppWidget.type + " holds no children");
            return;
        }
        var children = cppWidget.widgetChildren;
        for (var i = 0; i < children.count; ++i) {
            var child = children.get(i);
            createWidget(child, widgetItem.getContainer(cppWidget.getContainerLocation(child)), addToLandscapeItems,
                         undefined, place.concat([i]));
        }
    }

    function updateLandscapePortraitVisibility() {
        if (singleLayoutIsAnyOrientation)
            return;
        var i;
        for (i = 0; i < dynamicallyCreatedLandscapeItems.length; ++i) {
            if (dynamicallyCreatedLandscapeItems[i])
                dynamicallyCreatedLandscapeItems[i].visible = landscape;
        }
        for (i = 0; i < dynamicallyCreatedPortraitItems.length; ++i) {
            if (dynamicallyCreatedPortraitItems[i])
                dynamicallyCreatedPortraitItems[i].visible = !landscape;
        }
    }

    Timer {
        id: creationSlices

        interval: 0
        onTriggered: contentPage.makeShownViewsSlice()
    }

    // A frame synchronised after the last group entered holds it; once a frame is presented
    // (told on the GUI thread, from whichever thread draws) the next group joins on the next turn
    // of the event loop. A frame presented that was synchronised before cannot let two groups
    // into one frame: the one after it holds the last already.
    Connections {
        target: contentPage.revealing ? contentPage.Window.window : null

        function onAfterAnimating() {
            contentPage.groupAwaitingFrame = false;
        }

        function onFrameSwapped() {
            revealTurn.start();
        }
    }

    Timer {
        id: revealTurn

        interval: 0
        onTriggered: contentPage.revealNextGroup()
    }

    // A change that draws nothing presents no frame: the reveal goes on without one then.
    Timer {
        id: revealRescue

        interval: 500
        onTriggered: {
            contentPage.groupAwaitingFrame = false;
            contentPage.revealNextGroup();
        }
    }

    // The top-level views, out of the scene while the page fills.
    Item {
        id: views

        objectName: "views"
        width: contentPage.width
        height: contentPage.height
        visible: !contentPage.filling
    }

    // A group: the views lie in its holder, which spans the page; the group itself, and so its
    // layer, spans the part of the page they draw on (`extent`, in fractions of the page, whole
    // pixels), the whole page until it is measured.
    Component {
        id: viewGroup

        Item {
            id: group

            property bool landscapeSet: true
            property rect extent: Qt.rect(0, 0, 1, 1)
            readonly property Item holder: holder

            // Rounded outwards, but not for what the fractions lose.
            x: Math.floor(extent.x * views.width + 0.001)
            y: Math.floor(extent.y * views.height + 0.001)
            width: Math.ceil((extent.x + extent.width) * views.width - 0.001) - x
            height: Math.ceil((extent.y + extent.height) * views.height - 0.001) - y
            // Not shown before it joins the window, as far as its views can tell.
            visible: parent !== null
                     && (contentPage.singleLayoutIsAnyOrientation || landscapeSet === contentPage.landscape)
            layer.enabled: contentPage.groupsLayered

            Item {
                id: holder

                x: -group.x
                y: -group.y
                width: views.width
                height: views.height
            }
        }
    }

    // The holder's background around a letterboxed page.
    Rectangle {
        objectName: "letterboxBackground"
        z: -1
        x: -contentPage.x
        y: -contentPage.y
        width: contentPage.holderWidth
        height: contentPage.holderHeight
        visible: contentPage.letterboxed
        color: Qt.rgba(0.07, 0.13, 0.15, 1)
    }

    Text {
        objectName: "emptyText"
        anchors.centerIn: parent
        font.pointSize: 24
        visible: text !== ""
        text: {
            if (contentPage.layoutCount === 0)
                return "No layout available";
            if (contentPage.layoutCount === 1 && !contentPage.singleLayoutIsAnyOrientation
                    && !(contentPage.landscape ? contentPage.createdLandscape : contentPage.createdPortrait))
                return "No " + (contentPage.landscape ? "landscape" : "portrait") + " layout available";
            return "";
        }
    }

    Rectangle {
        id: connectionBanner

        objectName: "connectionBanner"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 50
        z: 100
        color: Qt.rgba(0, 0.02, 0.03, 0.5)
        visible: contentPage.showConnectionWarning

        ConnectingIcon {
            objectName: "bannerConnectingIcon"
            x: 30
            anchors.verticalCenter: parent.verticalCenter
            width: 10 * Screen.pixelDensity
            height: width
        }

        // Which units the page waits for, named before the warning.
        Row {
            objectName: "lostUnits"
            anchors.right: bannerText.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            Repeater {
                model: contentPage.connectionInterface ? contentPage.connectionInterface.units : null

                Text {
                    readonly property var unit: model.qtObject !== undefined ? model.qtObject : modelData
                    readonly property bool lost: !!unit && (!unit.connected || !unit.authenticated
                                                            || contentPage.connectionInterface.lostCommsLowTTL)

                    objectName: "lostUnitName"
                    visible: lost
                    text: lost && unit.nameOrIpAddressProperty ? unit.nameOrIpAddressProperty.stringValue + ":" : ""
                    textFormat: Text.PlainText
                    font.pointSize: 16
                    font.bold: true
                    color: "white"
                }
            }
        }

        Text {
            id: bannerText
            objectName: "bannerText"
            anchors.right: moreInfoButton.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: "Connection problem..."
            font.pointSize: 16
            color: "white"
        }

        BannerButton {
            id: moreInfoButton

            objectName: "moreInfoButton"
            anchors.right: hideButton.left
            anchors.rightMargin: 10
            width: 4 * height
            text: "More Info"
            onClicked: contentPage.showConnectingToUnitsPage()
        }

        BannerButton {
            id: hideButton

            objectName: "hideButton"
            anchors.right: parent.right
            anchors.rightMargin: 10
            width: 3 * height
            text: "Hide"
            onClicked: connectionBanner.visible = false
        }
    }

    component BannerButton: Rectangle {
        id: button

        property alias text: label.text

        signal clicked

        anchors.verticalCenter: parent.verticalCenter
        height: parent.height / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, mouseArea.pressed ? 0.2 : 1)

        Text {
            id: label

            anchors.centerIn: parent
            font.pointSize: 16
            color: "white"
        }

        MouseArea {
            id: mouseArea

            anchors.fill: parent
            onClicked: button.clicked()
        }
    }
}
