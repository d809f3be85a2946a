// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic

// One answer of a prompt: 120 by 45, corners of radius 8, the text 18 semi-bold.
Button {
    id: button
    property color textColor: "white"
    property color ground: "#1E88E5"

    width: 120
    height: 45
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        text: button.text
        color: button.textColor
        font.pixelSize: 18
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 8
        color: button.down ? Qt.darker(button.ground, 1.12) : button.ground
        border.width: button.visualFocus ? 2 : 0
        border.color: Qt.darker(button.ground, 1.4)
    }
}
