// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// A question with two answers, "是" and "否", in a white card with round corners. The answer goes
// to `prompt`, which closes the dialog; a click outside closes it without one.
Item {
    id: dialog
    objectName: "promptDialog"
    required property string title
    required property string message
    required property PromptChoice prompt

    Rectangle {
        objectName: "promptCard"
        anchors.centerIn: parent
        width: content.width + 64
        height: content.height + 56
        radius: 15
        color: "white"

        // Clicks on the card stay on the card.
        MouseArea { anchors.fill: parent }

        Column {
            id: content
            anchors.centerIn: parent
            width: 400
            spacing: 24

            Text {
                objectName: "promptTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: dialog.title
                color: "black"
                font.pixelSize: 24
                font.bold: true
            }
            Text {
                objectName: "promptMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: dialog.message
                color: Qt.rgba(0, 0, 0, 0.87)
                font.pixelSize: 20
            }
            Item {
                width: parent.width
                height: 45

                // Spaced evenly: the same room left, between and right.
                readonly property real gap: (width - 2 * 120) / 3

                PromptButton {
                    objectName: "promptYes"
                    x: parent.gap
                    text: "是"
                    textColor: "white"
                    ground: "#1E88E5"
                    focus: true
                    onClicked: dialog.prompt.answerYes()
                }
                PromptButton {
                    objectName: "promptNo"
                    x: 2 * parent.gap + 120
                    text: "否"
                    textColor: Qt.rgba(0, 0, 0, 0.87)
                    ground: "#E0E0E0"
                    onClicked: dialog.prompt.answerNo()
                }
            }
        }
    }
}
