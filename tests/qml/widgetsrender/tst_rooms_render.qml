import QtQuick 2.15
import QtTest 1.2
import "../support/Pixels.js" as Pixels

// The rooms view drawn for real under Xvfb: a known plan of three rooms with the divider between
// rooms 1 and 3 open (rooms 1 and 3 combined, in room 1's colour) and the others set; the grey
// placeholder before any plan; the labels drawn inside their rooms.
Rectangle {
    id: root

    width: 400
    height: 400
    color: "white"

    property int made: 0

    TestCase {
        name: "RoomsRender"
        when: windowShown

        function make(attributes) {
            // Each widget an id of its own: the earlier ones live on with their drivers.
            var widgets = _application.load('<Layout><Widget id="' + (++root.made) + '" type="vsp_zunet_rooms" x="0"'
                                            + ' y="0" width="1" height="1" ' + (attributes || "") + '/></Layout>');
            compare(widgets.length, 1);
            var component = Qt.createComponent(_application.viewUrl("vsp_zunet_rooms"));
            compare(component.status, Component.Ready, component.errorString());
            var view = createTemporaryObject(component, root, { runner: true, cppWidget: widgets[0] });
            verify(view !== null);
            return view;
        }

        function test_placeholder() {
            var view = make();
            waitForRendering(view);
            var image = grabImage(root);
            Pixels.expect(this, image, 200, 200, "grey", 3, "placeholder");
            Pixels.expect(this, image, 0, 0, "white", 3, "the margin");
        }

        // Rooms 1 | 2 over room 3; the drawing is 396 x 396 from (2, 2): cells 99 x 132 pixels.
        function test_planWithOneDividerOpen() {
            var view = make('roomLabels="off" zoneLabels="off" borderColour="#0000ff"');
            _unit.show(view.cppWidget, ["0011", "0011", "2222"], []);
            tryCompare(findChild(view, "roomTiles"), "count", 12);
            verify(_unit.divider(view.cppWidget, 0, 1, true));
            verify(_unit.divider(view.cppWidget, 1, 2, true));
            verify(_unit.divider(view.cppWidget, 0, 2, false));
            _unit.lowest(view.cppWidget, [0, 1, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]);
            var set = findChild(view, "roomLink_0_1");
            var other = findChild(view, "roomLink_1_2");
            tryVerify(function() { return Qt.colorEqual(set.color, "red") && Qt.colorEqual(other.color, "red"); });
            waitForRendering(view);
            var image = grabImage(root);

            Pixels.expect(this, image, 50, 60, "#a00000", 3, "room 1");
            Pixels.expect(this, image, 300, 60, "#006e00", 3, "room 2");
            Pixels.expect(this, image, 50, 330, "#a00000", 3, "room 3 combined into room 1");
            Pixels.expect(this, image, 300, 330, "#a00000", 3, "room 3 combined into room 1");
            Pixels.expect(this, image, 200, 40, "#0000ff", 3, "border of rooms 1 and 2");
            Pixels.expect(this, image, 250, 266, "#0000ff", 3, "border of rooms 2 and 3");
            Pixels.expect(this, image, 2, 200, "#0000ff", 3, "outer border");
            Pixels.expect(this, image, 398, 200, "#0000ff", 3, "outer border");
            Pixels.expect(this, image, 0, 200, "white", 3, "outside the drawing");

            // Dividers: set ones red, the open one green, each in a yellow frame.
            Pixels.expect(this, image, 200, 134, "red", 3, "divider of rooms 1 and 2, set");
            Pixels.expect(this, image, 101, 266, "green", 3, "divider of rooms 1 and 3, open");
            Pixels.expect(this, image, 299, 266, "red", 3, "divider of rooms 2 and 3, set");
            verify(Pixels.count(image, 188, 122, 24, 24, "yellow", 60) > 20, "yellow frame");

            // The unit opens the divider of rooms 1 and 2: it turns green, room 2 takes room 1's colour.
            verify(_unit.divider(view.cppWidget, 0, 1, false));
            _unit.lowest(view.cppWidget, [0, 0, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]);
            tryVerify(function() { return Qt.colorEqual(set.color, "green"); });
            waitForRendering(view);
            image = grabImage(root);
            Pixels.expect(this, image, 200, 134, "green", 3, "divider of rooms 1 and 2, open");
            Pixels.expect(this, image, 300, 60, "#a00000", 3, "room 2 combined into room 1");
        }

        // A label is drawn light over its room, inside the room's square.
        function test_labels() {
            var view = make('zoneLabels="off"');
            _unit.show(view.cppWidget, ["0011", "0011", "2222"], []);
            tryCompare(findChild(view, "roomTiles"), "count", 12);
            waitForRendering(view);
            var image = grabImage(root);
            var room = Pixels.count(image, 5, 5, 192, 258, "#a00000", 24);
            var light = Pixels.count(image, 5, 5, 192, 258, "#dfaaaa", 40);
            verify(light > 200, "label pixels " + light);
            verify(room > light, "room pixels " + room);
            Pixels.expect(this, image, 8, 8, "#a00000", 3, "the room's corner");
        }
    }
}
