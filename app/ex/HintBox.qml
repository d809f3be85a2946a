// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import Corvasse

// The look of a hint: a dark rounded box with a soft shadow, the information sign and the message
// (at most two lines, then an ellipsis).
Item {
    id: hintBox
    objectName: "hint"
    property string text
    property real maxWidth: 800

    width: box.width
    height: box.height

    // The shadow: black at 50 %, 3 down, spread 2, blurred over 10. Drawn as rings of falling
    // opacity rather than with a shader, so it looks the same on every scene graph backend.
    Repeater {
        model: 10
        Rectangle {
            required property int index
            readonly property real grow: 2 + index
            x: -grow
            y: 3 - grow
            width: box.width + 2 * grow
            height: box.height + 2 * grow
            radius: 8 + grow
            color: Qt.rgba(0, 0, 0, 0.067) // ten layers add up to 50 % at the centre
        }
    }

    Rectangle {
        id: box
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.75)
        width: row.width + 72
        height: row.height + 52

        Row {
            id: row
            x: 36
            y: 26
            spacing: 12
            Image {
                source: "image://svg/assets/images/icons/info.svg"
                sourceSize.width: 24
                sourceSize.height: 24
                width: 24
                height: 24
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: message
                objectName: "hintText"
                text: hintBox.text
                color: "white"
                font.family: "PingFang SC"
                font.pixelSize: 18
                font.weight: Font.Normal
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                width: Math.min(implicitWidth, hintBox.maxWidth - 72 - 36)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
