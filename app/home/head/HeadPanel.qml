// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// The header panel below the window's top-right corner: greets the teacher and offers sign-out.
// It shows the data as it stood when it was opened; a click outside closes it.
Item {
    id: panel
    objectName: "headPanel"
    required property HeadLogic headLogic
    required property bool userLoaded
    required property string userName

    ExAnim {
        id: entrance
        anchors.top: parent.top
        anchors.topMargin: 55
        anchors.right: parent.right
        anchors.rightMargin: 10
        width: 200
        height: panel.userLoaded ? card.height : spinner.height

        Spinner {
            id: spinner
            objectName: "headSpinner"
            visible: !panel.userLoaded
            x: (200 - width) / 2
        }

        Item {
            width: 200
            height: card.height
            visible: panel.userLoaded

            // A soft shadow under the card.
            Repeater {
                model: 3
                delegate: Rectangle {
                    required property int index
                    x: -(index + 1)
                    y: -(index + 1) + 2
                    width: card.width + (index + 1) * 2
                    height: card.height + (index + 1) * 2
                    radius: card.radius + index + 1
                    color: Qt.rgba(0, 0, 0, 0.045)
                }
            }

            Rectangle {
                id: card
                objectName: "headCard"
                width: 200
                height: column.implicitHeight
                radius: 12
                color: "white"

                // Clicks on the card stay on the card.
                MouseArea { anchors.fill: parent }

                Column {
                    id: column
                    width: parent.width
                    spacing: 0

                    Item { width: 1; height: ThemeUtil.height }
                    Text {
                        objectName: "greeting"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(implicitWidth, card.width - 24)
                        text: "你好，" + panel.userName + "老师"
                        color: "black"
                        font.pixelSize: 14
                        font.bold: true
                        font.underline: false
                        elide: Text.ElideRight
                    }
                    Item { width: 1; height: ThemeUtil.height }
                    ExBtn {
                        anchors.horizontalCenter: parent.horizontalCenter
                        onClicked: panel.headLogic.logout()
                    }
                    Item { width: 1; height: ThemeUtil.height }
                }
            }
        }
    }
}
