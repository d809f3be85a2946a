// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// The sign-out button: a filled button labelled "退出登录"; its user acts on `clicked`. Its
// colours are the theme's defaults for filled buttons, so it follows the colour theme.
Button {
    id: button
    objectName: "signOutButton"
    text: "退出登录"

    contentItem: Text {
        text: button.text
        font: button.font
        color: UiTheme.onPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        radius: height / 2
        color: button.down ? Qt.darker(UiTheme.primary, 1.15)
                           : button.hovered ? Qt.lighter(UiTheme.primary, 1.08) : UiTheme.primary
    }
}
