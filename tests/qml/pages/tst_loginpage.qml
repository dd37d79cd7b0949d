import QtQuick 2.15
import QtTest 1.15
import QtQuick.Window 2.15

// The login page used as a user uses it: pick a row, type the user and password, press Connect;
// what the page tells the window and the application, and its password rules.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        id: testCase
        name: "LoginPage"
        when: windowShown

        property var page: null
        readonly property var manager: _application.foundUnitsManager

        Component {
            id: spyComponent
            SignalSpy {}
        }

        function open(setup) {
            _application.reset(false, setup.kiosk === true, false);
            _application.isProDVX = setup.panel === true;
            _application.passwordStored = setup.stored === true;
            manager.addUnit("Stage Rack", "10.0.0.5", 2, ["1", "8", "1"], "");
            if (setup.users !== undefined) {
                manager.selectedUnitUserList = setup.users;
                manager.selectedUnitUserHasPasswordList = setup.hasPassword;
            }
            var component = Qt.createComponent("qrc:/LoginPage.qml");
            compare(component.status, Component.Ready, component.errorString());
            page = createTemporaryObject(component, root, { width: root.width, height: root.height,
                                                                rememberDetails: setup.remember !== false,
                                                                usingStoredPassword: setup.stored === true });
            verify(page !== null);
            waitForRendering(page);
            return page;
        }

        function child(name) {
            var found = findChild(page, name);
            verify(found !== null, "no " + name);
            return found;
        }

        function spy(signalName) {
            return createTemporaryObject(spyComponent, testCase, { target: page, signalName: signalName });
        }

        function pickRow(index) {
            var item = child("unitList").itemAtIndex(index);
            verify(item !== null, "no row " + index);
            mouseClick(item, item.width * 0.2, item.height / 2);
            compare(manager.selectedUnitIndex, index);
        }

        // The typed-address field of the "Other..." row (each row has one, shown only there).
        function addressField() {
            var found = findChild(child("unitList").itemAtIndex(1), "ipAddressField");
            verify(found !== null && found.visible);
            return found;
        }

        function typeInto(name, text) {
            var field = name === "ipAddressField" ? addressField() : child(name);
            mouseClick(field);
            tryCompare(field, "activeFocus", true);
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function pickUser(index) {
            var combo = child("userCombo");
            mouseClick(combo);
            tryCompare(combo.popup, "opened", true);
            var entry = combo.popup.contentItem.itemAtIndex(index);
            verify(entry !== null, "no user " + index);
            mouseClick(entry);
            tryCompare(combo.popup, "visible", false);
            compare(combo.currentIndex, index);
        }

        // Connect in each situation: the signal to the window, the calls in order, what stays in the fields.
        function test_connect_data() {
            return [
                { tag: "found unit", row: 2, user: "ann", password: "pw", signal: "loginClicked", args: [2],
                  calls: ["setPassword(pw)", "setLastUnitNameFromIndex(2)"], username: "ann", kept: ["ann", "pw"] },
                { tag: "typed address", row: 1, ip: "10.0.0.9", user: "ann", password: "pw", signal: "loginIpClicked",
                  args: ["10.0.0.9"], calls: ["setPassword(pw)", "setLastUnitNameAndIndex(1,10.0.0.9)"], username: "ann",
                  kept: ["ann", "pw"] },
                { tag: "demo", row: 0, signal: "loginDemoClicked", args: [], calls: ["setPassword()"], username: "",
                  kept: ["", ""] },
                { tag: "details not remembered", remember: false, row: 2, user: "ann", password: "pw",
                  signal: "loginClicked", args: [2], calls: ["setPassword(pw)", "setLastUnitNameFromIndex(2)"],
                  username: "ann", kept: ["", ""] },
                { tag: "stored password used", stored: true, row: 2, user: "", password: "", signal: "loginClicked",
                  args: [2], calls: ["setLastUnitNameFromIndex(2)"], username: "", kept: ["", ""] },
                { tag: "user without a password", users: ["ann", "bob"], hasPassword: [true, false], pick: 1, row: 2,
                  signal: "loginClicked", args: [2], calls: ["setPassword()", "setPassword()", "setLastUnitNameFromIndex(2)"],
                  username: "bob", kept: ["bob", ""] },
                { tag: "user with a password from the list", users: ["ann", "bob"], hasPassword: [true, false], pick: 0,
                  password: "pw", row: 2, signal: "loginClicked", args: [2],
                  calls: ["setPassword(pw)", "setLastUnitNameFromIndex(2)"], username: "ann", kept: ["ann", "pw"] },
            ];
        }

        function test_connect(data) {
            open(data);
            pickRow(data.row);
            if (data.ip !== undefined)
                typeInto("ipAddressField", data.ip);
            if (data.pick !== undefined)
                pickUser(data.pick);
            if (data.user)
                typeInto("usernameField", data.user);
            if (data.password)
                typeInto("passwordField", data.password);
            var spies = {};
            for (var name of ["loginClicked", "loginIpClicked", "loginDemoClicked"])
                spies[name] = spy(name);
            _application.clear();
            mouseClick(child("connectButton"));
            for (name in spies)
                compare(spies[name].count, name === data.signal ? 1 : 0, name);
            compare(Array.prototype.slice.call(spies[data.signal].signalArguments[0]), data.args);
            compare(_application.calls, data.calls);
            compare(_application.username, data.username);
            compare(page.username, data.kept[0]);
            compare(page.password, data.kept[1]);
            var expectedLog = "app.username " + data.username + "  and set " + data.username;
            verify(_application.consoleLines.indexOf(expectedLog) >= 0, "no log line: " + expectedLog);
        }

        // Whether the password field shows for the picked user, and its caption.
        function test_passwordField_data() {
            return [
                { tag: "no user list", users: [], hasPassword: [], shown: true },
                { tag: "user with a password", users: ["a", "b"], hasPassword: [true, false], pick: 0, shown: true },
                { tag: "user without a password", users: ["a", "b"], hasPassword: [true, false], pick: 1, shown: false },
                { tag: "flag list shorter than the users", users: ["a", "b"], hasPassword: [true], pick: 1, shown: true },
                { tag: "no flags at all", users: ["a"], hasPassword: [], pick: 0, shown: true },
            ];
        }

        function test_passwordField(data) {
            open({ users: data.users, hasPassword: data.hasPassword });
            pickRow(2);
            // The box is made only for a unit that lists users.
            var combo = findChild(page, "userCombo");
            compare(combo !== null, data.users.length > 0);
            if (combo !== null) {
                verify(combo.visible);
                // Made with the list there, it shows the first user, and that is the name sent.
                compare(combo.currentIndex, 0);
                compare(page.username, data.users[0]);
                compare(Qt.rect(combo.x, combo.y, combo.width, combo.height),
                        Qt.rect(0, 0, child("usernameField").width, child("usernameField").height));
            }
            compare(child("usernameField").visible, data.users.length === 0);
            if (data.pick !== undefined) {
                pickUser(data.pick);
                compare(page.username, data.users[data.pick]);
            }
            compare(child("passwordField").visible, data.shown);
            compare(child("passwordCaption").text, data.shown ? "Password: " : "       ");
        }

        // The combo box picks the user already typed when its list arrives, else the first; made with
        // the first list, it stays, hidden while no list is there, and picks again from the next.
        function test_userListArrives_data() {
            return [
                { tag: "typed user in the list", typed: "bob", users: ["ann", "bob"], index: 1, username: "bob" },
                { tag: "typed user not in the list", typed: "cy", users: ["ann", "bob"], index: 0, username: "ann" },
                { tag: "nothing typed", typed: "", users: ["ann", "bob"], index: 0, username: "ann" },
                { tag: "no list", typed: "bob", users: [], index: -1, username: "bob" },
                { tag: "list emptied", typed: "bob", users: ["ann", "bob"], then: [], index: -1, username: "bob" },
                { tag: "next list", typed: "cy", users: ["ann", "bob"], then: ["bob", "cy"], index: 0,
                  username: "bob" },
            ];
        }

        function test_userListArrives(data) {
            open({});
            pickRow(2);
            // Not made before a unit lists its users.
            compare(findChild(page, "userCombo"), null);
            typeInto("usernameField", data.typed);
            manager.selectedUnitUserList = data.users;
            if (data.users.length === 0) {
                compare(findChild(page, "userCombo"), null);
                compare(page.username, data.username);
                return;
            }
            var combo = child("userCombo");
            verify(combo.visible);
            verify(!child("usernameField").visible);
            if (data.then !== undefined) {
                manager.selectedUnitUserList = data.then;
                compare(child("userCombo"), combo);
                compare(combo.visible, data.then.length > 0);
                compare(child("usernameField").visible, data.then.length === 0);
            }
            compare(combo.currentIndex, data.index);
            compare(page.username, data.username);
        }

        function test_storedPassword() {
            open({ stored: true });
            pickRow(2);
            var field = child("passwordField");
            var show = child("showPasswordButton");
            compare(field.placeholderText, "\u2022\u2022\u2022\u2022\u2022\u2022");
            compare(show.opacity, 0.2);
            mouseClick(show);
            verify(!page.showPassword, "the show button works over a stored password");
            // Focusing the field gives up the stored password.
            mouseClick(field);
            verify(!page.usingStoredPassword);
            compare(field.placeholderText, "");
            compare(show.opacity, 1);
            keyClick("x");
            mouseClick(show);
            verify(page.showPassword);
            compare(field.echoMode, TextInput.Normal);
            verify(field.activeFocus, "the show button took the focus");
            // Leaving the field hides the password again.
            mouseClick(child("usernameField"));
            verify(!page.showPassword);
            compare(field.echoMode, TextInput.Password);
        }

        function test_typingClearsStoredPassword() {
            open({ stored: true });
            pickRow(2);
            // Focus given without a click (as the keyboard's tab would): typing alone must clear it.
            page.usingStoredPassword = false;
            child("passwordField").forceActiveFocus();
            page.usingStoredPassword = true;
            keyClick("y");
            verify(!page.usingStoredPassword);
        }

        function test_rows_data() {
            return [
                { tag: "demo", row: 0, button: "Start Demo", fields: false },
                { tag: "typed address", row: 1, button: "Connect", fields: true },
                { tag: "found unit", row: 2, button: "Connect", fields: true },
            ];
        }

        function test_rows(data) {
            open({});
            pickRow(data.row);
            compare(child("connectButton").text, data.button);
            var grid = child("loginGrid");
            compare(grid.opacity, data.fields ? 1 : 0.2);
            compare(child("usernameField").enabled, data.fields);
            compare(child("passwordField").enabled, data.fields);
        }

        function test_userListRequest_data() {
            return [
                { tag: "typed address", row: 1, button: true, text: "Request Users" },
                { tag: "typed address with users", row: 1, users: ["ann"], button: true, text: "Refresh Users" },
                { tag: "typed address while asking", row: 1, error: "Contacting unit...", button: false },
                { tag: "found unit", row: 2, button: false },
            ];
        }

        function test_userListRequest(data) {
            open({ users: data.users, hasPassword: [] });
            pickRow(data.row);
            if (data.row === 1)
                typeInto("ipAddressField", "10.2.3.4");
            if (data.error !== undefined)
                manager.userListIPAddressError = data.error;
            var button = child("requestUsersButton");
            var error = child("userListErrorText");
            compare(button.visible, data.button);
            compare(error.visible, data.error !== undefined);
            if (data.error !== undefined)
                compare(error.text, data.error);
            if (data.button) {
                compare(button.text, data.text);
                _application.clear();
                mouseClick(button);
                compare(_application.calls, ["requestIPAddressUserList(10.2.3.4)"]);
            }
        }

        // Each edit of the typed address tells the manager, which empties that entry's users.
        function test_addressEditsTellTheManager() {
            open({});
            pickRow(1);
            _application.clear();
            typeInto("ipAddressField", "10.1");
            compare(_application.calls.filter(function(c) { return c === "unitIPAddressChanged()"; }).length, 4);
        }

        // The item that holds the keyboard focus under `name` (the address field: the shown one).
        function focusTarget(name) {
            return name === "ipAddressField" ? addressField() : child(name);
        }

        // Whether the keyboard focus is on `name` itself: on the list means on it or its rows, not in
        // the address field it holds.
        function holdsFocus(name) {
            var focused = page.Window.activeFocusItem;
            if (name === "unitList")
                return child("unitList").activeFocus && focused.objectName !== "ipAddressField";
            return focused === focusTarget(name);
        }

        // The list has the focus as the page opens, so the arrows and Enter work at once.
        function test_focusStartsInTheList() {
            open({});
            tryVerify(function() { return child("unitList").activeFocus; }, 2000, "the unit list has no focus");
        }

        // Tab goes through every control a user can use for the chosen row, in reading order, and
        // round again; Shift+Tab goes back the same way.
        function test_tabOrder_data() {
            return [
                { tag: "found unit", row: 2,
                  order: ["unitList", "usernameField", "passwordField", "connectButton", "privacyLink"] },
                { tag: "typed address", row: 1,
                  order: ["unitList", "ipAddressField", "usernameField", "requestUsersButton", "passwordField",
                          "connectButton", "privacyLink"] },
                { tag: "demo", row: 0, order: ["unitList", "connectButton", "privacyLink"] },
                { tag: "kiosk mode, no privacy link", kiosk: true, row: 2,
                  order: ["unitList", "usernameField", "passwordField", "connectButton"] },
            ];
        }

        function test_tabOrder(data) {
            open({ kiosk: data.kiosk });
            pickRow(data.row);
            verify(child("unitList").activeFocus, "a picked row gives the list the focus");
            var order = data.order;
            // Round twice: coming round, the focus lands on the list's rows again, never in the address
            // field the list holds.
            for (var i = 1; i <= 2 * order.length; ++i) {
                keyClick(Qt.Key_Tab);
                var name = order[i % order.length];
                verify(holdsFocus(name), "Tab " + i + " does not reach " + name + " but " + page.Window.activeFocusItem);
            }
            for (var j = order.length - 1; j >= 0; --j) {
                keyClick(Qt.Key_Backtab);
                verify(holdsFocus(order[j]), "Shift+Tab does not go back to " + order[j]);
            }
            compare(manager.selectedUnitIndex, data.row, "tabbing changed the chosen row");
        }

        // Return or Enter where the user last typed, or on the list, presses Connect or Start Demo:
        // the same signal as a click, once.
        function test_enterPressesConnect_data() {
            return [
                { tag: "password field", row: 2, password: "pw", focus: "passwordField", key: Qt.Key_Return,
                  signal: "loginClicked", args: [2] },
                { tag: "keypad Enter in the user field", row: 2, user: "ann", focus: "usernameField",
                  key: Qt.Key_Enter, signal: "loginClicked", args: [2] },
                { tag: "address field", row: 1, ip: "10.0.0.9", focus: "ipAddressField", key: Qt.Key_Return,
                  signal: "loginIpClicked", args: ["10.0.0.9"] },
                { tag: "demo chosen in the list", row: 0, focus: "unitList", key: Qt.Key_Return,
                  signal: "loginDemoClicked", args: [] },
                { tag: "Connect button focused", row: 2, focus: "connectButton", key: Qt.Key_Return,
                  signal: "loginClicked", args: [2] },
                { tag: "Connect button, space", row: 2, focus: "connectButton", key: Qt.Key_Space,
                  signal: "loginClicked", args: [2] },
            ];
        }

        function test_enterPressesConnect(data) {
            open({});
            pickRow(data.row);
            if (data.ip !== undefined)
                typeInto("ipAddressField", data.ip);
            if (data.user !== undefined)
                typeInto("usernameField", data.user);
            if (data.password !== undefined)
                typeInto("passwordField", data.password);
            focusTarget(data.focus).forceActiveFocus();
            var spies = {};
            for (var name of ["loginClicked", "loginIpClicked", "loginDemoClicked"])
                spies[name] = spy(name);
            _application.clear();
            keyClick(data.key);
            for (name in spies)
                compare(spies[name].count, name === data.signal ? 1 : 0, name);
            compare(Array.prototype.slice.call(spies[data.signal].signalArguments[0]), data.args);
            if (data.password !== undefined)
                compare(_application.calls[0], "setPassword(" + data.password + ")");
        }

        // The arrows move through the list as clicks do, past rows that cannot be picked.
        function test_arrowsMoveTheList() {
            open({});
            manager.addUnit("Old Rack", "10.0.0.6", 2, ["1", "8", "0"], "");
            manager.addUnit("Foyer Rack", "10.0.0.7", 2, ["1", "8", "1"], "");
            verify(!manager.units.get(3).validVersion, "the old unit is meant to be unusable");
            pickRow(0);
            var steps = [[Qt.Key_Down, 1], [Qt.Key_Down, 2], [Qt.Key_Down, 4], [Qt.Key_Down, 4], [Qt.Key_Up, 2],
                         [Qt.Key_Up, 1], [Qt.Key_Up, 0], [Qt.Key_Up, 0]];
            for (var i = 0; i < steps.length; ++i) {
                keyClick(steps[i][0]);
                compare(manager.selectedUnitIndex, steps[i][1], "step " + i);
                compare(child("unitList").currentIndex, steps[i][1], "step " + i);
            }
            compare(child("connectButton").text, "Start Demo");
        }

        // Typing into the address field while another row is chosen (the field kept the focus from
        // before) chooses its row: the typed address is what Connect then uses.
        function test_typingAnAddressChoosesItsRow() {
            open({});
            pickRow(0);
            var field = addressField();
            field.forceActiveFocus();
            compare(manager.selectedUnitIndex, 0);
            keyClick("1");
            compare(manager.selectedUnitIndex, 1);
            compare(field.text, "1");
            compare(child("connectButton").text, "Connect");
        }

        // Typed text scales with the page and fits its field, at the smallest window too.
        function test_fieldText_data() {
            return [
                { tag: "smallest window", width: 400, height: 300 },
                { tag: "window", width: 800, height: 600 },
                { tag: "middle window", width: 640, height: 480 },
            ];
        }

        function test_fieldText(data) {
            open({});
            page.width = data.width;
            page.height = data.height;
            pickRow(1);
            for (var name of ["usernameField", "passwordField", "ipAddressField"]) {
                var field = focusTarget(name);
                verify(field.font.pixelSize >= 10, name + ": " + field.font.pixelSize + " px");
                verify(field.font.pixelSize >= 0.4 * field.height || field.font.pixelSize === 10,
                       name + ": " + field.font.pixelSize + " px in " + field.height);
                verify(field.height - field.topPadding - field.bottomPadding >= field.font.pixelSize,
                       name + ": text cut, " + field.font.pixelSize + " px in " + field.height);
            }
        }

        // The chosen row's bar has the row's size from the first frame.
        function test_highlightAtStart() {
            open({});
            var list = child("unitList");
            var bar = findChild(list, "unitHighlight");
            verify(bar !== null);
            compare(bar.height, list.currentItem.height);
        }

        // The privacy link hands its address to the system and shows it to copy, by mouse or keyboard.
        function test_privacyAddressShown_data() {
            return [
                { tag: "click", key: false },
                { tag: "keyboard", key: true },
            ];
        }

        function test_privacyAddressShown(data) {
            open({});
            var opened = [];
            page.openExternally = function(url) { opened.push(url); return false; };
            // The dialog is made when first asked for, not with the page.
            compare(findChild(page, "addressDialog"), null);
            var link = child("privacyLink");
            function ask() {
                if (data.key) {
                    link.forceActiveFocus();
                    keyClick(Qt.Key_Return);
                } else {
                    mouseClick(link);
                }
            }
            ask();
            compare(opened, [_application.privacyURL]);
            var dialog = child("addressDialog");
            verify(dialog.visible);
            compare(child("addressField").text, _application.privacyURL);
            verify(_application.privacyURL !== "");
            verify(child("addressField").activeFocus);
            compare(child("addressField").selectedText, _application.privacyURL);
            // Over the whole page, the unit list and the fields included.
            var place = dialog.mapToItem(page, 0, 0);
            compare([place.x, place.y, dialog.width, dialog.height], [0, 0, page.width, page.height]);
            verify(dialog.parent.z > child("unitPicker").z && dialog.parent.z > child("loginGrid").z);
            keyClick(Qt.Key_Escape);
            verify(!dialog.visible);

            // Asked for again, the same dialog shows and takes the focus again.
            ask();
            compare(opened, [_application.privacyURL, _application.privacyURL]);
            compare(child("addressDialog"), dialog);
            verify(dialog.visible);
            verify(child("addressField").activeFocus);
            compare(child("addressField").selectedText, _application.privacyURL);
            keyClick(Qt.Key_Escape);
            verify(!dialog.visible);
        }

        // A failed request for the typed address's users stays said after the manager's own text
        // goes, in readable type, until the address changes or a new request starts.
        function test_userListProblemKept() {
            open({});
            pickRow(1);
            typeInto("ipAddressField", "10.2.3.4");
            var kept = child("userListProblem");
            manager.userListIPAddressError = "Contacting unit...";
            manager.userListIPAddressFailureCause = "refused";
            manager.userListIPAddressError = "Failed to discover\nremote unit";
            var shown = child("userListErrorText");
            verify(shown.visible);
            verify(shown.font.pixelSize >= 10, shown.font.pixelSize + " px");
            verify(!kept.visible);
            manager.userListIPAddressError = "";
            verify(kept.visible);
            compare(kept.text, "Request Users: The connection was refused at 10.2.3.4: a device answers there, "
                    + "but no unit accepts connections.");
            verify(kept.font.pixelSize >= 10, kept.font.pixelSize + " px");
            verify(kept.contentHeight <= kept.height + 1, kept.contentHeight + " > " + kept.height);
            manager.userListIPAddressError = "Contacting unit...";
            manager.userListIPAddressError = "";
            verify(!kept.visible, "a new request keeps the old words");
            manager.userListIPAddressError = "User lists\nnot enabled";
            manager.userListIPAddressError = "";
            verify(kept.visible);
            keyClick(Qt.Key_Backspace);
            verify(!kept.visible, "an edit keeps the old words");
        }

        // Each way a request for the typed address's users fails is named as the failure page names
        // a failed connection to that address, or in the manager's own words.
        function test_userListProblemNamed_data() {
            var failed = "Failed to discover\nremote unit";
            return [
                { tag: "refused", address: "10.2.3.4", error: failed, reason: "", cause: "refused",
                  text: "The connection was refused at 10.2.3.4: a device answers there, but no unit accepts "
                        + "connections." },
                { tag: "unreachable", address: "10.2.3.4", error: failed, reason: "", cause: "unreachable",
                  text: "No unit answers at 10.2.3.4: that address cannot be reached from this computer." },
                { tag: "timed out", address: "10.2.3.4", error: failed, reason: "", cause: "timed out",
                  text: "No unit answers at 10.2.3.4: the connection was not answered in time." },
                { tag: "no unit on the connection", address: "10.2.3.4", error: failed, reason: "", cause: "",
                  text: "No unit answers at 10.2.3.4: the connection was refused or not answered." },
                { tag: "not an address", address: "10.2.3.456", error: failed, reason: "Invalid IP address",
                  cause: "", text: "\"10.2.3.456\" is not a valid address." },
                { tag: "part of an address", address: "10.2", error: failed, reason: "Could not resolve unit name",
                  cause: "", text: "\"10.2\" is not a valid address." },
                { tag: "no user-list server", address: "10.2.3.4", error: "User lists\nnot supported", reason: "",
                  cause: "", text: "user lists not supported" },
                { tag: "no users", address: "10.2.3.4", error: "User lists\nnot enabled", reason: "", cause: "",
                  text: "user lists not enabled" },
                { tag: "bad reply", address: "10.2.3.4", error: "Unrecognised device", reason: "", cause: "",
                  text: "unrecognised device" },
            ];
        }

        function test_userListProblemNamed(data) {
            open({});
            pickRow(1);
            typeInto("ipAddressField", data.address);
            manager.userListIPAddressError = "Contacting unit...";
            manager.userListIPAddressFailureReason = data.reason;
            manager.userListIPAddressFailureCause = data.cause;
            manager.userListIPAddressError = data.error;
            compare(child("userListErrorText").text, data.error);
            manager.userListIPAddressError = "";
            var kept = child("userListProblem");
            verify(kept.visible);
            compare(kept.text, "Request Users: " + data.text);
            verify(kept.contentHeight <= kept.height + 1, kept.contentHeight + " > " + kept.height);
        }

        function test_backKey_data() {
            return [
                { tag: "runner", kiosk: false, panel: false, quits: 1 },
                { tag: "kiosk mode", kiosk: true, panel: false, quits: 0 },
                { tag: "panel PC", kiosk: false, panel: true, quits: 0 },
            ];
        }

        function test_backKey(data) {
            // The version keeps its place whether or not the privacy link beside it shows.
            open({});
            var versionX = child("versionText").x;
            verify(versionX > child("privacyLink").x);
            open({ kiosk: data.kiosk, panel: data.panel });
            page.forceActiveFocus();
            keyClick(Qt.Key_Back);
            compare(_application.quitCount, data.quits);
            compare(child("privacyLink").visible, !data.kiosk && !data.panel);
            compare(child("versionText").text, "V1.3.1");
            compare(child("versionText").x, versionX);
        }
    }
}
