// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// The roster of the pulled exam: its name centred on top and a grid of the students in a box of
// 1000 by 600, one row each, with a "开始练习" button per row. A click outside closes it; what a
// button does is decided by the data source.
Item {
    id: dialog
    objectName: "studentsDialog"
    required property string title
    required property StudentDataSource dataSource

    Rectangle {
        id: card
        objectName: "studentsCard"
        anchors.centerIn: parent
        width: box.width + 48
        height: content.implicitHeight + 48
        radius: 8
        color: UiTheme.scheme.surfaceContainerHigh

        // Clicks on the card stay on the card.
        MouseArea { anchors.fill: parent }

        Column {
            id: content
            x: 24
            y: 24
            spacing: 16

            Text {
                objectName: "studentsTitle"
                width: box.width
                horizontalAlignment: Text.AlignHCenter
                text: dialog.title
                font.pixelSize: 20
                font.weight: Font.Bold
                color: UiTheme.onSurface
                wrapMode: Text.Wrap
            }

            Item {
                id: box
                objectName: "studentsBox"
                width: 1000
                height: 600
                clip: true

                HorizontalHeaderView {
                    id: header
                    objectName: "studentsHeader"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    syncView: table
                    interactive: false
                    boundsBehavior: Flickable.StopAtBounds
                    delegate: Rectangle {
                        required property string display
                        implicitHeight: headerText.implicitHeight + 16
                        color: "#E0FB8C00"

                        Text {
                            id: headerText
                            anchors.fill: parent
                            anchors.margins: 8
                            text: parent.display
                            color: "white"
                            font.pixelSize: 15
                            font.bold: true
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        GridLines {}
                    }
                }

                TableView {
                    id: table
                    objectName: "studentsTable"
                    anchors.top: header.bottom
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    clip: true
                    model: dialog.dataSource
                    boundsBehavior: Flickable.StopAtBounds
                    columnWidthProvider: function () { return box.width / 6 }
                    rowHeightProvider: function () { return 60 }
                    onWidthChanged: forceLayout()
                    ScrollBar.vertical: ScrollBar {}

                    delegate: Rectangle {
                        id: cell
                        required property int row
                        required property string display
                        required property bool isAction
                        required property bool canStart
                        color: row % 2 === 0 ? "#B0FFFFFF" : "#20FFECB3"

                        // Selectable, yet without a text document of its own: rows come in
                        // and go at every step of a long roster's scrolling.
                        TextInput {
                            anchors.fill: parent
                            anchors.margins: 8
                            visible: !cell.isAction
                            readOnly: true
                            selectByMouse: true
                            text: cell.display
                            color: UiTheme.onSurface
                            font.pixelSize: 14
                            wrapMode: TextInput.Wrap
                            horizontalAlignment: TextInput.AlignHCenter
                            verticalAlignment: TextInput.AlignVCenter
                        }

                        Button {
                            objectName: cell.isAction ? "startButton" + cell.row : ""
                            anchors.centerIn: parent
                            visible: cell.isAction
                            enabled: cell.canStart
                            text: "开始练习"
                            contentItem: Text {
                                text: "开始练习"
                                color: "white"
                                font.pixelSize: 14
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                implicitWidth: 96
                                implicitHeight: 36
                                radius: 8
                                color: parent.enabled ? "#FB8C00" : "#BDBDBD"
                                // Raised: a soft shadow beneath.
                                Rectangle {
                                    z: -1
                                    anchors.fill: parent
                                    anchors.topMargin: 2
                                    anchors.bottomMargin: -2
                                    radius: parent.radius
                                    color: Qt.rgba(0, 0, 0, 0.2)
                                }
                            }
                            onClicked: dialog.dataSource.startPractice(cell.row)
                        }
                        GridLines {}
                    }
                }
            }
        }
    }

    // The lines at the right and bottom edges of a cell.
    component GridLines: Item {
        anchors.fill: parent
        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: "#33000000"
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: "#33000000"
        }
    }
}
