// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// The home screen's left column: the dialogue channel's pairing code and status with the "连接"
// button, the current student's details, and the system log, newest entry first.
Column {
    id: panel
    required property HomeLogic homeLogic
    required property ExamLogic examLogic

    width: 314
    topPadding: 16
    bottomPadding: 16
    spacing: 20

    // The channel: the code the student client pairs with, and the pairing status.
    Rectangle {
        objectName: "connectionBlock"
        width: 314
        height: 70
        radius: 2
        color: HomeStyle.ink87

        // Each row: its label at the left, its content at the right.
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Item {
                width: parent.width
                height: 25

                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "学生端登录码："
                    color: "white"
                    font.pixelSize: 14
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter

                    Text {
                        objectName: "examCodeText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.homeLogic ? panel.homeLogic.examCode : ""
                        color: HomeStyle.orange
                        font.family: HomeStyle.textFace
                        font.pixelSize: 16
                        font.letterSpacing: 1.5
                    }
                    Item { width: 60; height: 1 }
                }
            }

            Item {
                width: parent.width
                height: 25

                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "连接状态："
                    color: "white"
                    font.pixelSize: 14
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "connectionStatusText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.homeLogic ? panel.homeLogic.connectionStatus : ""
                        color: HomeStyle.green
                        font.family: HomeStyle.textFace
                        font.pixelSize: 14
                    }
                    Item { width: 25; height: 1 }
                    Button {
                        id: connectButton
                        objectName: "connectButton"
                        width: 60
                        height: 25
                        padding: 0
                        text: "连接"
                        enabled: !!panel.homeLogic && panel.homeLogic.canConnect
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: text
                        onClicked: panel.homeLogic.connectTeacher()
                        Keys.onReturnPressed: if (enabled) clicked()

                        contentItem: Text {
                            text: connectButton.text
                            color: "white"
                            font.pixelSize: 13
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            radius: 6
                            color: !connectButton.enabled ? HomeStyle.blueGrey
                                                          : connectButton.down ? Qt.darker(HomeStyle.blue, 1.15)
                                                                               : HomeStyle.blue
                            border.width: connectButton.visualFocus ? 2 : 0
                            border.color: "white"
                        }
                    }
                }
            }
        }
    }

    // The student of the open practice run.
    Rectangle {
        objectName: "studentCard"
        width: 314
        height: 280
        radius: 2
        color: "white"

        SectionHeader {
            id: studentHeader
            x: 16
            y: 16
            width: parent.width - 32
            source: HomeStyle.images + "student_header.png"
            title: "考生信息"
        }

        // The rows scroll when long values need more room than the card has: a value is never cut.
        Flickable {
            id: studentRows
            objectName: "studentRows"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: studentHeader.bottom
            anchors.bottom: parent.bottom
            anchors.margins: 16
            anchors.topMargin: 10
            contentHeight: rows.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Shown whenever the rows are longer than the card, so the rest is seen to be there.
            ScrollBar.vertical: ScrollBar {
                policy: rows.height > studentRows.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            Column {
                id: rows
                // A gutter for the scroll bar.
                width: parent.width - 10
                spacing: 10

                Repeater {
                    model: [
                        { label: "考生姓名：", name: "studentName" },
                        { label: "岗位代码：", name: "jobCode" },
                        { label: "岗位名称：", name: "jobName" },
                        { label: "所学专业：", name: "majorNames" },
                        { label: "从事工作：", name: "jobDesc" }
                    ]

                    Row {
                        id: infoRow
                        required property var modelData
                        width: rows.width

                        Text {
                            width: 90
                            text: infoRow.modelData.label
                            color: "black"
                            font.family: HomeStyle.textFace
                            font.pixelSize: 15
                            lineHeight: 1.38
                        }
                        Text {
                            objectName: infoRow.modelData.name + "Value"
                            width: infoRow.width - 90
                            text: panel.examLogic ? panel.examLogic[infoRow.modelData.name] : "-"
                            color: "black"
                            font.family: HomeStyle.textFace
                            font.pixelSize: 14
                            lineHeight: 1.38
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }

    // The system log, newest entry first; lines are made as they scroll into view.
    Rectangle {
        objectName: "logCard"
        width: 314
        height: 285
        radius: 2
        color: "white"

        SectionHeader {
            id: logHeader
            x: 16
            y: 16
            width: parent.width - 32
            source: HomeStyle.images + "log_header.png"
            title: "系统日志"
        }

        ListView {
            objectName: "logList"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: logHeader.bottom
            anchors.bottom: parent.bottom
            anchors.margins: 16
            anchors.topMargin: 20
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: panel.homeLogic ? panel.homeLogic.logs : null
            ScrollBar.vertical: ScrollBar {}

            delegate: Text {
                required property string time
                required property string message
                width: ListView.view.width
                topPadding: 4
                bottomPadding: 4
                text: time + " " + message
                color: HomeStyle.ink87
                font.pixelSize: 14
                lineHeight: 1.5
                wrapMode: Text.Wrap
            }
        }
    }
}
