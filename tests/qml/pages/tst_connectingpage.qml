import QtQuick 2.15
import QtTest 1.15

// The page of the configuration's units while they connect: each unit's state in words beside its
// mark, and no scroll bar while the list fits.
Item {
    id: root
    width: 640
    height: 480

    Component {
        id: unitComponent
        QtObject {
            property string name
            property QtObject nameOrIpAddressProperty: QtObject { property string stringValue: name }
            property bool connected: false
            property bool authenticated: false
            property bool authenticationFailed: false
        }
    }

    TestCase {
        name: "ConnectingPage"
        when: windowShown

        function all(item, name, found) {
            if (item.objectName === name)
                found.push(item);
            for (var i = 0; i < item.children.length; ++i)
                all(item.children[i], name, found);
            return found;
        }

        function page(units) {
            var iface = Qt.createQmlObject("import QtQml 2.15; QtObject { property var units }", root);
            iface.units = units;
            var made = createTemporaryQmlObject(
                "import \"qrc:/\"; ConnectingToUnitsPage { width: 640; height: 480; platformName: \"linux\" }", root);
            made.connectionInterface = iface;
            return made;
        }

        function test_statusWords() {
            var units = [
                unitComponent.createObject(root, { name: "Stage" }),
                unitComponent.createObject(root, { name: "Foyer", connected: true }),
                unitComponent.createObject(root, { name: "Rack", connected: true, authenticated: true }),
                unitComponent.createObject(root, { name: "Desk", connected: true, authenticationFailed: true }),
            ];
            var shown = page(units);
            var words = [];
            tryVerify(function() { words = all(shown, "unitStatus", []); return words.length === 4; }, 3000);
            compare(words.map(function(w) { return w.text; }),
                    ["connecting...", "signing in...", "ready", "sign-in refused"]);
            units[0].connected = true;
            units[0].authenticated = true;
            compare(words[0].text, "ready");
        }

        function test_scrollBarsOnlyWhenNeeded_data() {
            return [
                { tag: "one unit", count: 1, vertical: false },
                { tag: "more units than fit", count: 40, vertical: true },
            ];
        }

        function test_scrollBarsOnlyWhenNeeded(data) {
            var units = [];
            for (var i = 0; i < data.count; ++i)
                units.push(unitComponent.createObject(root, { name: "Unit " + i }));
            var shown = page(units);
            tryVerify(function() { return all(shown, "unitStatus", []).length === data.count; }, 3000);
            var vertical = all(shown, "verticalScrollBar", [])[0];
            var horizontal = all(shown, "horizontalScrollBar", [])[0];
            verify(vertical !== undefined && horizontal !== undefined);
            tryCompare(vertical, "visible", data.vertical);
            compare(horizontal.visible, false);
        }
    }
}
