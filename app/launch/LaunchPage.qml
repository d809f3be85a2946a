// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import Corvasse

// Shown while start-up checks the version and the stored login.
Rectangle {
    id: page
    objectName: "launchPage"
    color: UiTheme.background

    LaunchPageState {
        id: pageState
    }
    // The launch flow starts once, when the screen is first shown.
    Component.onCompleted: pageState.start()

    Column {
        anchors.centerIn: parent
        spacing: 0

        Image {
            objectName: "logoMark"
            anchors.horizontalCenter: parent.horizontalCenter
            source: LaunchScreen.logoSource
            sourceSize.width: LaunchScreen.logoSize
            sourceSize.height: LaunchScreen.logoSize
            width: LaunchScreen.logoSize
            height: LaunchScreen.logoSize
        }
        Item { width: 1; height: 24 }
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Item { width: 1; height: 16 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: LaunchScreen.text
            font.pixelSize: LaunchScreen.textPixelSize
            color: UiTheme.onBackground
        }
    }
}
