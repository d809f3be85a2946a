// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// One of the four action buttons: 405 by 110, its whole face a picture whose label is part of it,
// corners of radius 8. Raised on a soft black shadow while `raised`, with the tip naming its key
// (`keyTip`) above it; reachable with Tab and pressed with Enter (Space is the home screen's key
// for the countdown, whichever button has the focus).
Button {
    id: button
    required property url face
    required property string label
    required property string keyTip
    property bool raised: false

    width: 405
    height: 110
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: label
    Accessible.description: keyTip

    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    KeyTip {
        anchors.bottom: parent.top
        anchors.bottomMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        text: button.keyTip
        visible: button.raised
    }

    contentItem: Item {}
    background: Item {
        implicitWidth: 405
        implicitHeight: 110

        ElevationShadow {
            objectName: "shadow"
            anchors.fill: parent
            radius: 8
            elevation: button.raised ? 5 : 0
        }

        RoundedImage {
            anchors.fill: parent
            radius: 8
            source: button.face
        }

        // Pressed: the face darkens a little.
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "black"
            opacity: button.down ? 0.12 : 0
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: 12
            color: "transparent"
            border.width: 2
            border.color: HomeStyle.blue
            visible: button.visualFocus
        }
    }
}
