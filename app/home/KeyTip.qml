// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Corvasse

// A button's tip naming its key: white text on a dark box with rounded corners, shown above the
// button while the pointer is over it. Drawn inside the window's content, so it scales with it.
Rectangle {
    id: tip
    property string text

    objectName: "keyTip"
    z: 10
    radius: 6
    color: Qt.rgba(0, 0, 0, 0.75)
    width: label.implicitWidth + 24
    height: label.implicitHeight + 10

    Text {
        id: label
        objectName: "keyTipText"
        anchors.centerIn: parent
        text: tip.text
        color: "white"
        font.family: HomeStyle.textFace
        font.pixelSize: 15
    }
}
