// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick

// A soft black shadow beneath a rounded box raised by `elevation`, black of alpha 64 where it is
// densest. Built from stacked translucent rounded rectangles, so the software renderer draws it
// exactly as the OpenGL one does.
Item {
    id: shadow
    property real elevation: 0
    property real radius: 0
    readonly property int layers: 6

    visible: elevation > 0

    Repeater {
        model: shadow.layers

        Rectangle {
            required property int index
            readonly property real spread: (shadow.elevation / 5) * (index + 1)

            x: -spread
            y: shadow.elevation / 2 - spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            // Six layers of 1/22 each add up to alpha 64 of 255 (0.25) beneath the box.
            color: Qt.rgba(0, 0, 0, 0.047)
        }
    }
}
