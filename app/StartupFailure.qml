// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick

// Shown instead of the application root when start-up stops: what went wrong and what to do
// about it. Plain Qt Quick only, so that it still shows when the application's own screens
// cannot. Closing it ends the process.
Window {
    id: failure
    objectName: "startupFailureWindow"

    // The failure (one line per problem) and what the person who started Corvasse can do.
    required property string details
    required property string remedy

    title: "Corvasse could not start"
    width: 600
    height: content.implicitHeight + 48
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: "#FFFFFF"
    visible: true

    Column {
        id: content
        objectName: "startupFailure"
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 14

        Text {
            width: parent.width
            text: "Corvasse could not start"
            font.pixelSize: 20
            font.bold: true
            color: "#B3261E"
        }

        // Selectable, so the text can be copied into a search or a support request.
        Rectangle {
            width: parent.width
            height: detailsText.implicitHeight + 20
            radius: 6
            color: "#F4F4F5"
            border.color: "#DDDDE0"

            TextEdit {
                id: detailsText
                objectName: "startupFailureDetails"
                x: 10
                y: 10
                width: parent.width - 20
                text: failure.details
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: "monospace"
                font.pixelSize: 13
                color: "#1B1B1F"
            }
        }

        Text {
            objectName: "startupFailureRemedy"
            width: parent.width
            text: failure.remedy
            wrapMode: Text.Wrap
            font.pixelSize: 15
            lineHeight: 1.2
            color: "#1B1B1F"
        }

        Rectangle {
            id: closeButton
            objectName: "startupFailureClose"
            anchors.right: parent.right
            width: 110
            height: 38
            radius: 8
            color: closeArea.pressed ? "#1E4FA8" : "#2962D9"
            focus: true
            activeFocusOnTab: true
            border.width: activeFocus ? 2 : 0
            border.color: "#0B2A66"

            Accessible.role: Accessible.Button
            Accessible.name: "Close"
            Accessible.onPressAction: failure.close()
            Keys.onReturnPressed: failure.close()
            Keys.onEnterPressed: failure.close()
            Keys.onSpacePressed: failure.close()
            Keys.onEscapePressed: failure.close()

            Text {
                anchors.centerIn: parent
                text: "Close"
                font.pixelSize: 15
                font.bold: true
                color: "#FFFFFF"
            }

            MouseArea {
                id: closeArea
                anchors.fill: parent
                onClicked: failure.close()
            }
        }
    }
}
