// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick

// The look of a plain toast: white text on a black box at 54 % with rounded corners.
Rectangle {
    id: plainToast
    objectName: "plainToast"
    property string text
    property real maxWidth: 800

    radius: 8
    color: Qt.rgba(0, 0, 0, 0.54)
    width: Math.min(label.implicitWidth, maxWidth) + 28
    height: label.implicitHeight + 12

    Text {
        id: label
        x: 14
        y: 5
        width: parent.width - 28
        text: plainToast.text
        color: "white"
        font.pixelSize: 17
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
