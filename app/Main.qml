pragma ComponentBehavior: Bound

import QtQuick
import Corvasse

// The application root: the screen stack drawn from the navigator, without transitions, and the
// toast overlay above every screen and dialog.
Window {
    id: root
    objectName: "rootWindow"
    title: "Dovrane"
    color: UiTheme.background
    visible: false

    Item {
        id: stack
        objectName: "screenStack"
        anchors.fill: parent

        Repeater {
            model: Navigator
            delegate: RouteHost {}
        }
    }

    ToastOverlay {
        anchors.fill: parent
        z: 1000
    }

    Shortcut {
        sequence: StandardKey.Cancel
        context: Qt.ApplicationShortcut
        onActivated: Navigator.back()
    }
}
