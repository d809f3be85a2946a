// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Corvasse

// The practice records: the banner on top; beneath it the title with the way back and the
// exports, the filters, and the list of practices (newest first) beside the chosen practice's
// detail: its facts and totals, its student's time used per practice, and its timeline. It draws
// what its state holds and calls its operations.
Rectangle {
    id: page
    objectName: "recordsPage"
    color: UiTheme.background

    readonly property RecordsPageState pageState: records

    RecordsPageState {
        id: records
    }

    Item {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 95
        clip: true

        Image {
            anchors.fill: parent
            source: HomeStyle.images + "exam_banner_logo.png"
            sourceSize: Qt.size(width, height)
            fillMode: Image.PreserveAspectCrop
            smooth: true
            mipmap: true
        }
    }

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom

        Image {
            anchors.fill: parent
            source: HomeStyle.pictures + "exam_page_bg.png"
            fillMode: Image.PreserveAspectCrop
            opacity: 0.5
            smooth: true
        }

        // The title row: the way back, the title with the count, and what applies to the list.
        Item {
            id: titleRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            height: 48

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 20

                RecordsButton {
                    objectName: "backButton"
                    text: "‹ 返回"
                    ground: "white"
                    ink: HomeStyle.ink87
                    onClicked: records.back()
                }
                Text {
                    objectName: "recordsTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "练习记录"
                    color: HomeStyle.ink87
                    font.family: HomeStyle.textFace
                    font.pixelSize: 28
                    font.bold: true
                }
                Text {
                    objectName: "recordsCount"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: records.available
                    text: "共 " + records.practices.total + " 次练习"
                    color: HomeStyle.ink70
                    font.pixelSize: 16
                }
            }

            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16
                visible: records.available

                RecordsButton {
                    objectName: "exportCsvButton"
                    text: "导出 CSV"
                    ground: HomeStyle.blue
                    enabled: records.practices.total > 0
                    onClicked: saveDialog.ask("csv")
                }
                RecordsButton {
                    objectName: "exportPdfButton"
                    text: "导出 PDF"
                    ground: HomeStyle.green
                    enabled: records.practices.total > 0
                    onClicked: saveDialog.ask("pdf")
                }
                RecordsButton {
                    objectName: "removeAllButton"
                    text: "全部删除"
                    ground: HomeStyle.red
                    enabled: records.practices.total > 0
                    onClicked: records.removeAll()
                }
            }
        }

        // The filters: a part of the student's name, a range of dates, a unit.
        Row {
            id: filters
            objectName: "filters"
            anchors.left: parent.left
            anchors.top: titleRow.bottom
            anchors.leftMargin: 24
            anchors.topMargin: 16
            spacing: 12
            visible: records.available

            FilterLabel { text: "考生" }
            FilterField {
                objectName: "studentFilter"
                width: 200
                placeholderText: "输入姓名筛选"
                onTextChanged: records.studentName = text
            }
            Item { width: 12; height: 1 }
            FilterLabel { text: "开始时间" }
            FilterField {
                objectName: "fromFilter"
                width: 150
                placeholderText: "2026-01-01"
                valid: records.fromDateValid
                onTextChanged: records.fromDate = text
            }
            FilterLabel { text: "至" }
            FilterField {
                objectName: "untilFilter"
                width: 150
                placeholderText: "2026-12-31"
                valid: records.untilDateValid
                onTextChanged: records.untilDate = text
            }
            Item { width: 12; height: 1 }
            FilterLabel { text: "单元" }
            ComboBox {
                id: unitFilter
                objectName: "unitFilter"
                width: 340
                height: 40
                model: records.unitNames
                currentIndex: records.unitIndex
                font.pixelSize: 15
                onActivated: index => records.unitIndex = index
                background: Rectangle {
                    radius: 6
                    color: "white"
                    border.width: 1
                    border.color: "#33000000"
                }
            }
        }

        // The list of practices.
        Rectangle {
            id: listCard
            objectName: "practiceListCard"
            anchors.left: parent.left
            anchors.top: filters.bottom
            anchors.bottom: parent.bottom
            anchors.margins: 24
            anchors.topMargin: 16
            width: 940
            radius: 12
            color: "white"
            clip: true
            visible: records.available

            Row {
                id: listHeader
                objectName: "practiceListHeader"
                width: parent.width
                height: 48

                Repeater {
                    model: [
                        { title: "开始时间", width: 190 },
                        { title: "考生", width: 140 },
                        { title: "单元", width: 360 },
                        { title: "用时", width: 100 },
                        { title: "结束方式", width: 150 }
                    ]
                    Rectangle {
                        required property var modelData
                        width: modelData.width
                        height: listHeader.height
                        color: "#E0FB8C00"
                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            verticalAlignment: Text.AlignVCenter
                            text: parent.modelData.title
                            color: "white"
                            font.pixelSize: 16
                            font.bold: true
                        }
                    }
                }
            }

            ListView {
                id: practiceList
                objectName: "practiceList"
                anchors.top: listHeader.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                clip: true
                focus: true
                model: records.practices
                currentIndex: records.selectedRow
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Keys.onUpPressed: records.select(Math.max(0, records.selectedRow - 1))
                Keys.onDownPressed: records.select(Math.min(count - 1, records.selectedRow + 1))
                Keys.onDeletePressed: records.removeSelected()

                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string started
                    required property string student
                    required property string unit
                    required property string used
                    required property string ended
                    required property bool underWay
                    readonly property bool selected: index === records.selectedRow

                    width: ListView.view.width
                    height: 48
                    color: selected ? HomeStyle.highlight
                                    : index % 2 === 0 ? "white" : HomeStyle.rowGround

                    Rectangle {
                        width: 4
                        height: parent.height
                        visible: row.selected
                        color: HomeStyle.blue
                    }
                    Row {
                        anchors.fill: parent
                        RowCell { width: 190; text: row.started }
                        RowCell { width: 140; text: row.student; font.bold: true }
                        RowCell { width: 360; text: row.unit }
                        RowCell { width: 100; text: row.used; font.family: HomeStyle.figureFace }
                        RowCell {
                            width: 150
                            text: row.ended
                            color: row.underWay ? HomeStyle.orange : HomeStyle.ink87
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            practiceList.forceActiveFocus()
                            records.select(row.index)
                        }
                    }
                }

                Text {
                    objectName: "emptyListText"
                    anchors.centerIn: parent
                    visible: practiceList.count === 0
                    text: records.studentName !== "" || records.fromDate !== ""
                          || records.untilDate !== "" || records.unitIndex > 0
                          ? "没有符合条件的练习记录" : "还没有练习记录"
                    color: HomeStyle.ink70
                    font.pixelSize: 18
                }
            }
        }

        // The chosen practice.
        Rectangle {
            id: detailCard
            objectName: "practiceDetail"
            anchors.left: listCard.right
            anchors.right: parent.right
            anchors.top: listCard.top
            anchors.bottom: listCard.bottom
            anchors.leftMargin: 20
            anchors.rightMargin: 24
            radius: 12
            color: "white"
            visible: records.available

            Text {
                anchors.centerIn: parent
                visible: !records.hasSelection
                text: "选择一次练习查看详情"
                color: HomeStyle.ink70
                font.pixelSize: 18
            }

            Item {
                anchors.fill: parent
                anchors.margins: 20
                visible: records.hasSelection

                Text {
                    id: detailTitle
                    objectName: "detailTitle"
                    width: parent.width - removeButtons.width - 12
                    text: records.detailTitle
                    color: HomeStyle.ink87
                    font.pixelSize: 20
                    font.bold: true
                    elide: Text.ElideRight
                }
                Row {
                    id: removeButtons
                    anchors.right: parent.right
                    spacing: 10
                    RecordsButton {
                        objectName: "removePracticeButton"
                        text: "删除"
                        small: true
                        ground: HomeStyle.blueGrey
                        onClicked: records.removeSelected()
                    }
                    RecordsButton {
                        objectName: "removeStudentButton"
                        text: "删除该考生全部记录"
                        small: true
                        ground: HomeStyle.blueGrey
                        onClicked: records.removeSelectedStudent()
                    }
                }

                Grid {
                    id: facts
                    objectName: "detailFacts"
                    anchors.top: detailTitle.bottom
                    anchors.topMargin: 14
                    width: parent.width
                    columns: 2
                    rowSpacing: 6
                    columnSpacing: 16
                    Repeater {
                        model: records.detailFacts
                        Text {
                            required property string modelData
                            width: (facts.width - facts.columnSpacing) / 2
                            text: modelData
                            color: HomeStyle.ink70
                            font.pixelSize: 14
                            elide: Text.ElideRight
                        }
                    }
                }
                Text {
                    id: totals
                    objectName: "detailTotals"
                    anchors.top: facts.bottom
                    anchors.topMargin: 10
                    text: records.detailTotals
                    color: HomeStyle.ink87
                    font.pixelSize: 15
                    font.bold: true
                }

                Text {
                    id: chartTitle
                    anchors.top: totals.bottom
                    anchors.topMargin: 18
                    text: records.chartTitle
                    color: HomeStyle.ink87
                    font.pixelSize: 15
                }
                PracticeChart {
                    id: chart
                    objectName: "practiceChart"
                    anchors.top: chartTitle.bottom
                    anchors.topMargin: 6
                    width: parent.width
                    height: 220
                    points: records.chartPoints
                    limitMs: records.limitMs
                }

                Text {
                    id: timelineTitle
                    anchors.top: chart.bottom
                    anchors.topMargin: 14
                    text: "练习过程"
                    color: HomeStyle.ink87
                    font.pixelSize: 15
                }
                ListView {
                    objectName: "timeline"
                    anchors.top: timelineTitle.bottom
                    anchors.topMargin: 6
                    anchors.bottom: parent.bottom
                    width: parent.width
                    clip: true
                    model: records.timeline
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    delegate: Item {
                        id: step
                        required property int index
                        required property string time
                        required property string offset
                        required property string text
                        required property string kind
                        width: ListView.view.width
                        height: 32
                        Rectangle {
                            anchors.fill: parent
                            color: step.index % 2 === 0 ? HomeStyle.rowGround : "white"
                        }
                        Text {
                            x: 10
                            width: 80
                            anchors.verticalCenter: parent.verticalCenter
                            text: step.time
                            color: HomeStyle.ink70
                            font.pixelSize: 13
                        }
                        Text {
                            x: 90
                            width: 70
                            anchors.verticalCenter: parent.verticalCenter
                            text: step.offset
                            color: HomeStyle.ink70
                            font.pixelSize: 13
                        }
                        Text {
                            x: 160
                            width: parent.width - 170
                            anchors.verticalCenter: parent.verticalCenter
                            text: step.text
                            elide: Text.ElideRight
                            color: step.kind === "ended" ? HomeStyle.red
                                 : step.kind === "question" ? HomeStyle.blue : HomeStyle.ink87
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }

        // The records are off: what to do about it, and nothing else.
        Text {
            objectName: "unavailableText"
            anchors.centerIn: parent
            width: 700
            visible: !records.available
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: records.unavailableText
            color: HomeStyle.red
            font.pixelSize: 20
            lineHeight: 1.4
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        property string kind: "csv"

        function ask(suffix) {
            kind = suffix
            selectedFile = records.suggestedFile(suffix)
            open()
        }

        title: kind === "csv" ? "导出 CSV" : "导出 PDF"
        fileMode: FileDialog.SaveFile
        defaultSuffix: kind
        nameFilters: kind === "csv" ? ["CSV 表格 (*.csv)"] : ["PDF 文档 (*.pdf)"]
        onAccepted: kind === "csv" ? records.exportCsv(selectedFile) : records.exportPdf(selectedFile)
    }

    component RecordsButton: Button {
        id: button
        property color ground: HomeStyle.blue
        property color ink: "white"
        property bool small: false
        height: small ? 34 : 40
        font.pixelSize: small ? 14 : 16
        contentItem: Text {
            text: button.text
            font: button.font
            color: button.ink
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitWidth: button.small ? 64 : 110
            radius: 8
            color: !button.enabled ? "#BDBDBD"
                 : button.down ? Qt.darker(button.ground, 1.15) : button.ground
            border.width: button.ground === Qt.color("white") ? 1 : 0
            border.color: "#33000000"
        }
    }

    component FilterLabel: Text {
        height: 40
        verticalAlignment: Text.AlignVCenter
        color: HomeStyle.ink87
        font.pixelSize: 16
    }

    component FilterField: TextField {
        property bool valid: true
        height: 40
        font.pixelSize: 15
        background: Rectangle {
            radius: 6
            color: "white"
            border.width: 1
            border.color: parent.valid ? "#33000000" : HomeStyle.red
        }
    }

    component RowCell: Text {
        height: 48
        leftPadding: 16
        rightPadding: 8
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: HomeStyle.ink87
        font.pixelSize: 15
    }
}
