import QtQuick 2.15
import QtTest 1.15
import "qrc:/FailureHints.js" as FailureHints

// The failure page says why in the user's words under the application's own reason, and the keyboard
// leaves it as OK does.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        name: "FailurePage"
        when: windowShown

        Component {
            id: spyComponent
            SignalSpy {}
        }

        // The application's reasons stay as they are; the words under them follow the reason.
        function test_connectionHints_data() {
            var rule = "An address is four numbers from 0 to 255 joined by points, such as 192.168.1.20.";
            var check = "Check the address, and that the unit is switched on and on this network.";
            return [
                { tag: "refused or silent, not known which", name: "10.77.0.9", reason: "", cause: "",
                  hint: "No unit answers at 10.77.0.9: the connection was refused or not answered. " + check },
                { tag: "refused", name: "10.77.0.9", reason: "", cause: "refused",
                  hint: "The connection was refused at 10.77.0.9: a device answers there, but no unit accepts "
                        + "connections. Check the address, or wait until the unit has finished starting." },
                { tag: "unreachable", name: "10.77.0.9", reason: "", cause: "unreachable",
                  hint: "No unit answers at 10.77.0.9: that address cannot be reached from this computer. " + check },
                { tag: "timed out", name: "10.77.0.9", reason: "", cause: "timed out",
                  hint: "No unit answers at 10.77.0.9: the connection was not answered in time. " + check },
                { tag: "timed out, no name", name: "", reason: "", cause: "timed out",
                  hint: "No unit answers: the connection was not answered in time. " + check },
                { tag: "a cause of an unknown kind", name: "10.77.0.9", reason: "", cause: "elsewhere",
                  hint: "No unit answers at 10.77.0.9: the connection was refused or not answered. " + check },
                { tag: "a reason comes before a cause", name: "e2e.unit", reason: "Version mismatch", cause: "refused",
                  hint: "The unit needs a newer version of this app." },
                { tag: "a partial address taken for a name", name: "10.1", reason: "Could not resolve unit name",
                  hint: "\"10.1\" is not a valid address. " + rule },
                { tag: "a name not found", name: "stage.rack", reason: "Could not resolve unit name",
                  hint: "No unit called \"stage.rack\" was found on this network." },
                { tag: "not an address", name: "300.1.1.1", reason: "Invalid IP address",
                  hint: "\"300.1.1.1\" is not a valid address. " + rule },
                { tag: "version", name: "e2e.unit", reason: "Version mismatch",
                  hint: "The unit needs a newer version of this app." },
                { tag: "a reason with nothing to add", name: "e2e.unit", reason: "Something else", hint: "" },
            ];
        }

        function test_connectionHints(data) {
            compare(FailureHints.connectionHint(data.name, data.reason, data.cause), data.hint);
        }

        function test_downloadHints_data() {
            return [
                { tag: "wrong password", reason: "Username or password incorrect",
                  hint: "Sign-in failed: the unit refused this user name and password. Check both and try again." },
                { tag: "no layout", reason: "Unit does not have a stored configuration",
                  hint: "The unit holds no layout yet: store one on it with the layout editor." },
                { tag: "lost during the download", reason: "The connection to the Mirvane was lost during the download",
                  hint: "" },
            ];
        }

        function test_downloadHints(data) {
            compare(FailureHints.downloadHint(data.reason), data.hint);
        }

        // The hint shows between the reason and OK; without one OK sits under the reason.
        function test_hintShown() {
            var component = Qt.createComponent("qrc:/TaskFailurePage.qml");
            compare(component.status, Component.Ready, component.errorString());
            var page = createTemporaryObject(component, root, { width: root.width, height: root.height });
            page.headlineText = "Failed to download data";
            page.failureReasonText = "Username or password incorrect";
            var hint = findChild(page, "hint");
            var reason = findChild(page, "reason");
            var ok = findChild(page, "okButton");
            verify(!hint.visible);
            compare(ok.y, reason.y + reason.height + page.height * 0.05);
            page.hintText = FailureHints.downloadHint(page.failureReasonText);
            verify(hint.visible);
            verify(hint.y >= reason.y + reason.height);
            verify(ok.y >= hint.y + hint.height);
            verify(hint.font.pixelSize >= 12, "hint text too small: " + hint.font.pixelSize);
        }

        function test_keysLeaveThePage_data() {
            return [
                { tag: "Return", key: Qt.Key_Return },
                { tag: "Enter", key: Qt.Key_Enter },
                { tag: "Escape", key: Qt.Key_Escape },
            ];
        }

        function test_keysLeaveThePage(data) {
            var component = Qt.createComponent("qrc:/TaskFailurePage.qml");
            var page = createTemporaryObject(component, root, { width: root.width, height: root.height });
            var spy = createTemporaryObject(spyComponent, root, { target: page, signalName: "okClicked" });
            page.forceActiveFocus();
            keyClick(data.key);
            compare(spy.count, 1);
        }
    }
}
