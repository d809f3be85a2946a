// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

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

    // Everything drawn, at the designed size and scaled to the window's: the window is smaller
    // than designed only on a screen that cannot hold it (WindowFit). Text and images are drawn
    // at the scaled size, not scaled afterwards, so they stay sharp.
    Item {
        id: content
        objectName: "windowContent"
        width: WindowFit.designWidth
        height: WindowFit.designHeight
        scale: WindowFit.contentScale
        transformOrigin: Item.TopLeft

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
    }

    Shortcut {
        sequence: StandardKey.Cancel
        context: Qt.ApplicationShortcut
        onActivated: Navigator.back()
    }
}
