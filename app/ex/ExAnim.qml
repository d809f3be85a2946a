// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick

// The entrance of its content: over 300 ms, linearly, from invisible to opaque while sliding from
// 16 units to the left into place. Plays once, when first shown.
Item {
    id: anim
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        width: parent.width
        height: parent.height
        opacity: 0
        x: -16
    }

    ParallelAnimation {
        running: true
        NumberAnimation { target: holder; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.Linear }
        NumberAnimation { target: holder; property: "x"; from: -16; to: 0; duration: 300; easing.type: Easing.Linear }
    }
}
