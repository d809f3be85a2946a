// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Corvasse

// The indeterminate circular progress indicator, in the theme's primary colour: a ring with a gap
// turning once every 1.1 seconds.
Item {
    id: spinner
    property bool running: true

    implicitWidth: 40
    implicitHeight: 40

    ArcItem {
        id: ring
        anchors.fill: parent
        visible: spinner.running
        color: UiTheme.primary
        lineWidth: 4
        sweepAngle: 270

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1100
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
