// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// Offers the newer version: download it in the browser, or quit. There is no way to go on with
// this version; the route refuses Escape and clicks outside.
Item {
    id: dialog
    objectName: "updateDialog"
    required property versionInfo versionInfo

    UpdateDialogState {
        id: dialogState
        versionInfo: dialog.versionInfo
    }

    // A soft shadow under the card.
    Repeater {
        model: 3
        delegate: Rectangle {
            required property int index
            x: card.x - (index + 1) * 2
            y: card.y - (index + 1) * 2 + 4
            width: card.width + (index + 1) * 4
            height: card.height + (index + 1) * 4
            radius: card.radius + (index + 1) * 2
            color: Qt.rgba(0, 0, 0, 0.05)
        }
    }

    Rectangle {
        id: card
        objectName: "updateCard"
        anchors.centerIn: parent
        width: 500
        height: content.implicitHeight + 48
        radius: 8
        color: UiTheme.scheme.surfaceContainerHigh

        // Clicks on the card stay on the card.
        MouseArea { anchors.fill: parent }

        Column {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 0

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                source: "image://svg/assets/images/icons/system_update.svg"
                sourceSize.width: 48
                sourceSize.height: 48
                width: 48
                height: 48
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "updateTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "发现新版本 " + dialogState.versionInfo.appVersion
                font.pixelSize: 20
                font.weight: Font.Bold
                color: UiTheme.onSurface
            }
            Item { width: 1; height: 16 }
            Text {
                width: parent.width
                text: "为了确保软件的稳定性和功能完整性，请更新到最新版本。"
                font.pixelSize: 16
                color: UiTheme.onSurface
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Item { width: 1; height: 48 }

            // Two buttons spread evenly: equal space before, between and after them.
            Item {
                id: actions
                width: parent.width
                height: Math.max(exitButton.height, updateButton.height)
                readonly property real gap: (width - exitButton.width - updateButton.width) / 3

                Button {
                    id: exitButton
                    objectName: "exitButton"
                    x: actions.gap
                    anchors.verticalCenter: parent.verticalCenter
                    text: "退出"
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 10
                    bottomPadding: 10
                    onClicked: dialogState.exitApp()
                    contentItem: Text {
                        text: exitButton.text
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: UiTheme.primary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        implicitWidth: 64
                        implicitHeight: 40
                        radius: height / 2
                        color: UiTheme.primary
                        opacity: exitButton.down ? 0.12 : exitButton.hovered ? 0.08 : 0
                    }
                }

                Button {
                    id: updateButton
                    objectName: "updateButton"
                    x: actions.gap * 2 + exitButton.width
                    anchors.verticalCenter: parent.verticalCenter
                    text: "立即更新"
                    leftPadding: 24
                    rightPadding: 24
                    topPadding: 12
                    bottomPadding: 12
                    onClicked: dialogState.startDownloadAndInstall()
                    contentItem: Text {
                        text: updateButton.text
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: "white"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Item {
                        implicitWidth: 64
                        implicitHeight: 40
                        Rectangle {
                            anchors.fill: parent
                            anchors.topMargin: 1
                            anchors.bottomMargin: -1
                            radius: height / 2
                            color: Qt.rgba(0, 0, 0, 0.18)
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            color: updateButton.down ? Qt.darker("#2196F3", 1.15)
                                 : updateButton.hovered ? Qt.lighter("#2196F3", 1.08) : "#2196F3"
                        }
                    }
                }
            }
        }
    }
}
