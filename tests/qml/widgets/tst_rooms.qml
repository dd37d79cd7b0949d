import QtQuick 2.15
import QtTest 1.2

// The rooms view over a rooms widget of the factory, the unit's side played by `_unit`: grey until
// there is a plan; tiles, borders and labels where the grid puts them, the used cells stretched over
// the drawing; tiles recoloured as rooms combine; dividers where the rooms meet, toggled by a click in
// the runner only, following the unit, hidden but kept with "Dividers" off. Any QML warning fails the
// run.
Item {
    id: root

    width: 400
    height: 300

    // Rooms 1 and 2 side by side over room 3, in a 4 x 3 corner of the grid.
    readonly property var plan: ["0011", "0011", "2222"]

    property int made: 0

    TestCase {
        name: "RoomsView"
        when: windowShown

        function make(attributes, properties) {
            // Each widget an id of its own: the earlier ones live on with their drivers.
            var widgets = _application.load('<Layout><Widget id="' + (++root.made) + '" type="vsp_zunet_rooms" x="0"'
                                            + ' y="0" width="1" height="1" ' + (attributes || "") + '/></Layout>');
            compare(widgets.length, 1);
            var component = Qt.createComponent(_application.viewUrl("vsp_zunet_rooms"));
            compare(component.status, Component.Ready, component.errorString());
            var initial = properties || { runner: true };
            initial.cppWidget = widgets[0];
            var view = createTemporaryObject(component, root, initial);
            verify(view !== null);
            return view;
        }

        function show(view, rows, names, tiles) {
            _unit.show(view.cppWidget, rows, names || []);
            tryCompare(findChild(view, "roomTiles"), "count", tiles);
        }

        function test_placeholder_data() {
            return [{ tag: "no widget", widget: false }, { tag: "widget without a plan", widget: true }];
        }

        function test_placeholder(data) {
            var view;
            if (data.widget) {
                view = make();
            } else {
                var component = Qt.createComponent(_application.viewUrl("vsp_zunet_rooms"));
                view = createTemporaryObject(component, root, { runner: true });
            }
            verify(view !== null);
            verify(findChild(view, "roomsPlaceholder").visible);
            compare(findChild(view, "roomTiles").count, 0);
            compare(findChild(view, "roomLinks").count, 0);
        }

        function test_plan() {
            var view = make();
            show(view, root.plan, ["Hall", "Bar", "Foyer"], 12);
            verify(!findChild(view, "roomsPlaceholder").visible);
            var drawing = findChild(view, "roomsPlan");
            // 2 pixels in from each edge; 4 x 3 cells over 396 x 296.
            compare([drawing.x, drawing.y, drawing.width, drawing.height], [2, 2, 396, 296]);
            var tiles = findChild(view, "roomTiles");
            var corner = tiles.itemAt(0);
            compare([corner.x, corner.y, corner.width], [0, 0, 99]);
            fuzzyCompare(corner.height, 296 / 3, 1e-3);
            verify(Qt.colorEqual(corner.color, "#a00000"));
            var last = tiles.itemAt(11);
            compare(last.x, 297);
            fuzzyCompare(last.y, 2 * 296 / 3, 1e-3);
            verify(Qt.colorEqual(last.color, Qt.rgba(110 / 255, 110 / 255, 0, 1)));

            var borders = findChild(view, "roomBorders");
            compare(borders.count, 10);
            // The first stretch is the one between rooms 1 and 2: vertical, 3 pixels wide over its 2 cells.
            var between = borders.itemAt(0);
            compare([between.x, between.y, between.width], [197, -1, 3]);
            fuzzyCompare(between.height, 2 * 296 / 3 + 2, 1e-3);
            verify(Qt.colorEqual(between.color, "black"));

            var labels = findChild(view, "roomLabels");
            compare(labels.count, 3);
            compare([labels.itemAt(0).text, labels.itemAt(1).text, labels.itemAt(2).text],
                    ["1: Hall", "2: Bar", "3: Foyer"]);
            // Room 1's label square is the room, 3 pixels in.
            var label = labels.itemAt(0);
            compare([label.x, label.y, label.width], [3, 3, 192]);
            verify(label.fontInfo.pixelSize < 180 && label.fontInfo.pixelSize >= 6, label.fontInfo.pixelSize);
            verify(Qt.colorEqual(label.color, "#aaffffff"));
        }

        // Only the used cells are drawn, over the whole drawing.
        function test_usedCellsFillTheDrawing() {
            var view = make();
            show(view, ["", "", "..00", "..11"], [], 4);
            var tiles = findChild(view, "roomTiles");
            compare([tiles.itemAt(0).x, tiles.itemAt(0).y, tiles.itemAt(0).width, tiles.itemAt(0).height],
                    [0, 0, 198, 148]);
            compare([tiles.itemAt(3).x, tiles.itemAt(3).y], [198, 148]);
        }

        // Room 2 combined into room 1 takes its colour; apart again, its own.
        function test_recolouring() {
            var view = make();
            show(view, root.plan, [], 12);
            var tiles = findChild(view, "roomTiles");
            verify(Qt.colorEqual(tiles.itemAt(2).color, Qt.rgba(0, 110 / 255, 0, 1)));
            _unit.lowest(view.cppWidget, [0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]);
            verify(Qt.colorEqual(tiles.itemAt(2).color, "#a00000"));
            verify(Qt.colorEqual(tiles.itemAt(8).color, Qt.rgba(110 / 255, 110 / 255, 0, 1)));
            _unit.lowest(view.cppWidget, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]);
            verify(Qt.colorEqual(tiles.itemAt(2).color, Qt.rgba(0, 110 / 255, 0, 1)));
        }

        function test_dividers() {
            var view = make();
            show(view, root.plan, [], 12);
            var links = findChild(view, "roomLinks");
            compare(links.count, 3);
            var between = findChild(view, "roomLink_0_1");
            verify(between !== null);
            verify(between.visible);
            // On the middle of the rooms' common border, a twentieth of the drawing's shorter side.
            var side = 0.05 * 296;
            fuzzyCompare(between.width, side, 1e-3);
            fuzzyCompare(between.x + side / 2, 198, 1e-3);
            fuzzyCompare(between.y + side / 2, 296 / 3, 1e-3);
            verify(Qt.colorEqual(between.color, "green"));
            verify(Qt.colorEqual(between.border.color, "yellow"));

            mouseClick(between);
            verify(between.link.value, "a click sets the divider");
            verify(Qt.colorEqual(between.color, "red"));
            // The unit's word comes back.
            verify(_unit.divider(view.cppWidget, 0, 1, false));
            tryVerify(function() { return Qt.colorEqual(between.color, "green"); });
            verify(!between.link.value);
            verify(_unit.divider(view.cppWidget, 1, 2, true));
            var other = findChild(view, "roomLink_1_2");
            tryVerify(function() { return Qt.colorEqual(other.color, "red"); });
            verify(Qt.colorEqual(between.color, "green"), "the other divider stays");
        }

        function test_dividersNotClickable_data() {
            return [{ tag: "editor", attributes: "", properties: { runner: false } },
                    { tag: "hidden", attributes: 'roomLinks="off"', properties: { runner: true } }];
        }

        function test_dividersNotClickable(data) {
            var view = make(data.attributes, data.properties);
            show(view, root.plan, [], 12);
            var between = findChild(view, "roomLink_0_1");
            compare(findChild(view, "roomLinks").count, 3);
            compare(between.visible, view.showLinks);
            mouseClick(view, between.x + between.width / 2 + 2, between.y + between.height / 2 + 2);
            verify(!between.link.value);
        }

        // A new plan replaces every item; the old dividers go.
        function test_newPlan() {
            var view = make();
            show(view, root.plan, [], 12);
            show(view, ["0"], [], 1);
            compare(findChild(view, "roomLinks").count, 0);
            compare(findChild(view, "roomBorders").count, 4);
            var tile = findChild(view, "roomTiles").itemAt(0);
            compare([tile.width, tile.height], [396, 296]);
        }
    }
}
