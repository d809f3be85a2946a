// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Corvasse

// One entry of the screen stack: a screen filling the window, or a dialog over a barrier.
// Entries below the topmost screen are kept alive but not drawn.
Item {
    id: host
    required property int index
    required property url source
    required property string kind
    required property var routeProperties
    required property bool dialog
    required property int routeId
    required property color barrierColor

    anchors.fill: parent
    visible: index >= Navigator.topPageIndex

    // The barrier: dims what lies beneath a dialog and takes the clicks outside it.
    Rectangle {
        anchors.fill: parent
        visible: host.dialog
        color: host.barrierColor
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: Navigator.barrierClicked(host.routeId)
            onWheel: wheel => wheel.accepted = true
        }
    }

    Loader {
        id: loader
        objectName: host.kind
        anchors.fill: parent
        focus: true
        Component.onCompleted: setSource(host.source, host.routeProperties)
        // A screen that asks for its entry of the stack (to let go when it is removed) gets it.
        onLoaded: if (item.routeId !== undefined) item.routeId = host.routeId
    }
}
