import QtQuick 2.15
import QtQuick.Controls 2.15

// The login page's box of the chosen unit's users, shown while the unit lists any. Its pick is
// copied into the page's user-name field, whose text is the name sent. The page loads it by its
// address when a unit first lists users: named in the page, the style's box would be loaded with
// the page, before its first frame.
ComboBox {
    id: box

    // The page's user-name field.
    property Item userField: null

    // Picks the typed user where the list has them, else the first, and shows the pick in the field.
    function pickUser() {
        var list = _application.foundUnitsManager.selectedUnitUserList;
        var found = userField ? list.indexOf(userField.text) : -1;
        currentIndex = found >= 0 ? found : (list.length > 0 ? 0 : -1);
        // The box may have become visible before its new list arrived: the name sent must be the
        // one it shows.
        if (visible && currentIndex >= 0 && userField)
            userField.text = list[currentIndex];
    }

    objectName: "userCombo"
    visible: _application.foundUnitsManager.selectedUnitUserList.length > 0
    focusPolicy: Qt.NoFocus
    model: _application.foundUnitsManager.selectedUnitUserList
    // Made with a list already there, it picks as on the list's arrival.
    Component.onCompleted: pickUser()
    onModelChanged: pickUser()
    onVisibleChanged: if (visible && currentIndex >= 0 && userField) userField.text = currentText
    onActivated: if (userField) userField.text = currentText
}
