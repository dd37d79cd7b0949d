import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import MainActivitySingleton 1.0
import "qrc:/Common"
import "qrc:/FailureHints.js" as FailureHints

PageBackground {
    id: loginPage

    property bool usingStoredPassword: false
    property alias username: usernameField.text
    property alias password: passwordField.text
    property real cornerRadius: 0
    property bool showPassword: false
    property string platformName: Qt.platform.os
    // What went wrong with the last request for the typed address's users, kept after the manager
    // takes its text away, until the address, the row or a new request changes it. An address that
    // could not be asked is told in the words of a failed connection to it.
    property string userListProblem: ""
    // Hands an address to the system's opener (tests put their own in).
    property var openExternally: function(url) {
        return Qt.openUrlExternally(url);
    }
    // Typed text fills about half a field's height, as the labels beside scale with the page.
    readonly property real fieldPixelSize: Math.max(10, grid.height * 0.45 * 0.5)
    // The window's "remember details" choice.
    property bool rememberDetails: true
    readonly property bool demoSelected: unitPicker.currentIndex === unitPicker.demoModeIndex
    readonly property bool comboShown: _application.foundUnitsManager.selectedUnitUserList.length > 0
    readonly property bool passwordShown: {
        var picked = userComboLoader.item ? userComboLoader.item.currentIndex : -1;
        if (!comboShown || picked < 0)
            return true;
        var hasPassword = _application.foundUnitsManager.selectedUnitUserHasPasswordList;
        return picked >= hasPassword.length || hasPassword[picked];
    }
    signal loginClicked(int unitIndex)
    signal loginIpClicked(string ipAddress)
    signal loginDemoClicked

    function connect() {
        var text = usernameField.text;
        _application.username = text;
        console.log("app.username " + _application.username + "  and set " + text);
        if (!usingStoredPassword)
            _application.setPassword(passwordField.text);
        if (!passwordShown)
            _application.setPassword("");
        var row = unitPicker.currentIndex;
        if (row === unitPicker.ipAddressIndex) {
            loginIpClicked(unitPicker.unitIpAddress);
            _application.foundUnitsManager.setLastUnitNameAndIndex(row, unitPicker.unitIpAddress);
        } else if (row === unitPicker.demoModeIndex) {
            loginDemoClicked();
        } else {
            loginClicked(row);
            _application.foundUnitsManager.setLastUnitNameFromIndex(row);
        }
        if (!rememberDetails) {
            usernameField.text = "";
            passwordField.text = "";
        }
    }

    function loadUserCombo() {
        if (userComboLoader.status === Loader.Null)
            userComboLoader.setSource("qrc:/Common/UserComboBox.qml", { "userField": usernameField });
    }

    // Return or Enter in the list or a field presses Connect (or Start Demo); a focused button takes
    // them itself. The fields pass the key on after their own handling.
    function submit() {
        if (connectButton.enabled && connectButton.visible)
            loginPage.connect();
    }

    focus: visible
    onVisibleChanged: if (visible) unitPicker.setFocus()
    onComboShownChanged: if (comboShown) loadUserCombo()
    Component.onCompleted: {
        if (comboShown)
            loadUserCombo();
        if (visible)
            unitPicker.setFocus();
    }
    Keys.onReturnPressed: submit()
    Keys.onEnterPressed: submit()
    Keys.onReleased: {
        if (event.key === Qt.Key_Back) {
            event.accepted = true;
            if (!_application.kioskMode && !_application.isProDVX)
                Qt.quit();
        }
    }

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        y: (parent.height / 4 - height) / 2
        width: 0.4 * Math.min(parent.height, parent.width)
        height: parent.height / 4 * 0.8
        fillMode: Image.PreserveAspectFit
        source: _application.melvarBuild ? "qrc:/Images/AppLogoMelvar.svg" : "qrc:/Images/AppLogoZU.svg"
        sourceSize.width: width * Screen.devicePixelRatio
    }

    Text {
        x: parent.width * 0.015
        y: parent.height * 0.015
        visible: loginPage.platformName === "android" && !_application.isProDVX
        text: "Wi-Fi Network: " + MainActivity.wifiNetworkName
        font.pixelSize: 0.025 * Math.min(parent.height, parent.width)
        color: Qt.rgba(0.8, 0.79, 0.79, 1)
    }

    UnitPicker {
        id: unitPicker
        objectName: "unitPicker"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: grid.top
        anchors.bottomMargin: parent.height * 0.05
        height: parent.height * 0.4
        width: parent.width > parent.height ? parent.width * 0.5 : parent.width * 0.8
        ipAddressIndex: 1
        color: Qt.rgba(1, 1, 1, 0.08)
        highlightColour: Qt.rgba(0, 0, 0, 0.5)
        textColour: Qt.rgba(0.8, 0.79, 0.79, 1)
        borderColour: "transparent"
        focusBorderColour: Qt.rgba(0.8, 0.79, 0.79, 1)
        cornerRadius: loginPage.cornerRadius
        backtabTarget: privacyLink.visible ? privacyLink : connectButton
        onUnitIpAddressChanged: {
            loginPage.userListProblem = "";
            _application.foundUnitsManager.unitIPAddressChanged();
        }
        onCurrentIndexChanged: loginPage.userListProblem = ""
    }

    Connections {
        target: _application.foundUnitsManager
        function onUserListIPAddressErrorChanged() {
            var manager = _application.foundUnitsManager;
            var text = manager.userListIPAddressError;
            if (text === "Contacting unit...")
                loginPage.userListProblem = "";
            else if (text === "Failed to discover\nremote unit")
                loginPage.userListProblem = FailureHints.connectionFailure(unitPicker.unitIpAddress,
                                                                           manager.userListIPAddressFailureReason,
                                                                           manager.userListIPAddressFailureCause);
            else if (text !== "")
                loginPage.userListProblem = text.replace(/\n/g, " ").toLowerCase();
        }
    }

    Text {
        objectName: "userListProblem"
        anchors.top: grid.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: unitPicker.width
        height: parent.height * 0.05
        visible: text !== "" && _application.foundUnitsManager.selectedUnitIsIPAddress
                 && !_application.foundUnitsManager.hasUserListIPAddressError
        text: loginPage.userListProblem === "" ? "" : "Request Users: " + loginPage.userListProblem
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        fontSizeMode: Text.Fit
        minimumPixelSize: 10
        font.pixelSize: loginPage.fieldPixelSize
        color: Qt.rgba(0.8, 0.79, 0.79, 1)
    }

    Grid {
        id: grid
        objectName: "loginGrid"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: connectButton.top
        anchors.bottomMargin: parent.height * 0.05
        height: parent.height * 0.12
        columns: 3
        rows: 2
        spacing: height * 0.1
        verticalItemAlignment: Grid.AlignVCenter
        opacity: loginPage.demoSelected ? 0.2 : 1
        enabled: !loginPage.demoSelected

        Text {
            text: "Username: "
            font.bold: true
            font.pixelSize: grid.height * 0.2
            color: Qt.rgba(0.8, 0.79, 0.79, 1)
        }
        Item {
            width: unitPicker.width * 0.3
            height: grid.height * 0.45
            TextField {
                id: usernameField
                objectName: "usernameField"
                anchors.fill: parent
                topPadding: 0
                bottomPadding: 0
                font.pixelSize: loginPage.fieldPixelSize
                visible: !loginPage.comboShown
            }
            // The box of a unit's users is loaded when a unit first lists them, then kept: many
            // starts never show it, and the style's box (a popup with a list view, a text field and
            // a tinted image) was loaded and made before the first frame.
            Loader {
                id: userComboLoader
                anchors.fill: parent
            }
        }
        Item {
            width: unitPicker.width * 0.3
            height: grid.height * 0.45
    PageButton {
                objectName: "requestUsersButton"
                anchors.fill: parent
                activeFocusOnTab: true
                visible: _application.foundUnitsManager.selectedUnitIsIPAddress
                         && !_application.foundUnitsManager.hasUserListIPAddressError
                text: loginPage.comboShown ? "Refresh Users" : "Request Users"
                onClicked: _application.foundUnitsManager.requestIPAddressUserList(unitPicker.unitIpAddress)
            }
            Text {
                objectName: "userListErrorText"
                anchors.fill: parent
                visible: _application.foundUnitsManager.selectedUnitIsIPAddress
                         && _application.foundUnitsManager.hasUserListIPAddressError
                text: _application.foundUnitsManager.userListIPAddressError
                textFormat: Text.PlainText
                color: "white"
                wrapMode: Text.WordWrap
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                minimumPixelSize: 10
                font.pixelSize: loginPage.fieldPixelSize
            }
        }

        Text {
            objectName: "passwordCaption"
            text: loginPage.passwordShown ? "Password: " : "       "
            font.bold: true
            font.pixelSize: grid.height * 0.2
            color: Qt.rgba(0.8, 0.79, 0.79, 1)
        }
        Item {
            width: unitPicker.width * 0.3
            height: grid.height * 0.45
            TextField {
                id: passwordField
                objectName: "passwordField"
                anchors.fill: parent
                topPadding: 0
                bottomPadding: 0
                font.pixelSize: loginPage.fieldPixelSize
                visible: loginPage.passwordShown
                echoMode: loginPage.showPassword ? TextInput.Normal : TextInput.Password
                passwordMaskDelay: 1000
                placeholderText: loginPage.usingStoredPassword && _application.passwordStored ? "\u2022\u2022\u2022\u2022\u2022\u2022" : ""
                onTextEdited: loginPage.usingStoredPassword = false
                onActiveFocusChanged: {
                    if (activeFocus)
                        loginPage.usingStoredPassword = false;
                    else
                        loginPage.showPassword = false;
                }
            }
            Image {
                objectName: "showPasswordButton"
                anchors.left: passwordField.right
                anchors.leftMargin: passwordField.width * 0.1
                height: passwordField.height
                width: height
                visible: passwordField.visible
                source: loginPage.showPassword ? "qrc:/Images/HidePassword.svg" : "qrc:/Images/ShowPassword.svg"
                opacity: loginPage.usingStoredPassword ? 0.2 : 1
                MouseArea {
                    anchors.fill: parent
                    enabled: !loginPage.usingStoredPassword
                    onClicked: loginPage.showPassword = !loginPage.showPassword
                }
            }
        }
        Item {
            width: 1
            height: 1
        }
    }

    PageButton {
        id: connectButton
        objectName: "connectButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: parent.height * 0.05
        height: parent.height * 0.05
        width: height * 3
        activeFocusOnTab: true
        text: loginPage.demoSelected ? "Start Demo" : "Connect"
        pixelSize: grid.height * 0.2
        onClicked: loginPage.connect()
    }

    Text {
        id: privacyLink
        objectName: "privacyLink"
        x: parent.width * 0.01
        anchors.bottom: parent.bottom
        anchors.bottomMargin: parent.height * 0.01
        visible: !_application.kioskMode && !_application.isProDVX
        text: "<u>Privacy</u>"
        font.pixelSize: 0.025 * Math.min(parent.height, parent.width)
        color: Qt.rgba(0.8, 0.79, 0.79, 1)
        activeFocusOnTab: visible

        function open() {
            if (_application.kioskMode || _application.isProDVX)
                return;
            loginPage.openExternally(_application.privacyURL);
            addressDialog.show("Privacy statement", _application.privacyURL);
        }

        Keys.onPressed: {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                event.accepted = true;
                open();
            }
        }
        Rectangle {
            objectName: "focusFrame"
            anchors.fill: parent
            anchors.margins: -3
            visible: privacyLink.activeFocus
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(0.44, 0.7, 0.85, 1)
        }
        MouseArea {
            anchors.centerIn: parent
            width: parent.width * 2
            height: parent.height * 3
            onClicked: privacyLink.open()
        }
    }

    Text {
        objectName: "versionText"
        anchors.left: privacyLink.right
        anchors.leftMargin: parent.width * 0.01
        anchors.bottom: parent.bottom
        anchors.bottomMargin: parent.height * 0.01
        text: "V" + _application.version
        font.pixelSize: 0.025 * Math.min(parent.height, parent.width)
        color: Qt.rgba(0.8, 0.79, 0.79, 1)
    }

    // Made when first asked for: the first frame has no use for it.
    Loader {
        id: addressDialog

        function show(heading, url) {
            active = true;
            item.show(heading, url);
        }

        anchors.fill: parent
        z: 10
        active: false
        sourceComponent: AddressDialog {
            objectName: "addressDialog"
        }
    }
}
