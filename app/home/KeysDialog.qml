// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import Corvasse

// The overview of the home screen's keys, read from HomeKeys: each practice action with its key
// caps, in a white card with round corners like the prompt's. Escape or a click outside closes it.
Item {
    id: dialog
    objectName: "keysDialog"

    Rectangle {
        objectName: "keysCard"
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
            width: 440
            spacing: 20

            Text {
                objectName: "keysTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "快捷键"
                color: "black"
                font.family: HomeStyle.textFace
                font.pixelSize: 24
                font.bold: true
            }

            Column {
                width: parent.width
                spacing: 12

                Repeater {
                    model: HomeKeys.entries

                    Item {
                        id: row
                        required property int index
                        required property var modelData

                        objectName: "keysRow" + index
                        width: parent.width
                        height: 34

                        Text {
                            objectName: "keysRowTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.title
                            color: HomeStyle.ink87
                            font.family: HomeStyle.textFace
                            font.pixelSize: 18
                        }

                        Row {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8

                            Repeater {
                                model: row.modelData.keys

                                Rectangle {
                                    id: cap
                                    required property string modelData
                                    objectName: "keyCap"
                                    width: Math.max(34, capText.implicitWidth + 20)
                                    height: 32
                                    radius: 6
                                    color: HomeStyle.rowGround
                                    border.width: 1
                                    border.color: "#D5D9E0"

                                    Text {
                                        id: capText
                                        anchors.centerIn: parent
                                        text: cap.modelData
                                        color: HomeStyle.blue
                                        font.family: HomeStyle.textFace
                                        font.pixelSize: 16
                                        font.bold: true
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "keysFootnote"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "按 Esc 或点击空白处关闭"
                color: "grey"
                font.family: HomeStyle.textFace
                font.pixelSize: 14
            }
        }
    }
}
