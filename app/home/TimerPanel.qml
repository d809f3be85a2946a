// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// The timer column: the countdown clock, the used time once the unit is stopped, the
// "分段计时" button and the lengths of the segments marked so far, in a white box 550 high on the
// column's red ground; the segment list takes what the clock, summary and button leave of it.
Rectangle {
    id: column
    // Null until the home screen is first shown.
    property Countdown countdown: null

    readonly property int remaining: countdown ? countdown.remainingSeconds : 900
    readonly property int used: (countdown ? countdown.totalSeconds : 900) - remaining

    width: 340
    radius: 2
    color: HomeStyle.timerGround

    // "1 5 : 0 0": the digits of minutes and seconds, with a transparent space inside each pair.
    function clockText(seconds: int): string {
        const pad = n => (n < 10 ? "0" : "") + n;
        const minutes = pad(Math.floor(seconds / 60));
        const rest = pad(seconds % 60);
        const gap = "<font color=\"transparent\"> </font>";
        return minutes[0] + gap + minutes[1] + " : " + rest[0] + gap + rest[1];
    }

    Image {
        id: header
        objectName: "timerHeader"
        x: 16
        y: 16
        width: parent.width - 32
        height: 46
        source: HomeStyle.images + "timer_header.png"
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        smooth: true
        mipmap: true
        Accessible.role: Accessible.Heading
        Accessible.name: "计时器"
    }

    Rectangle {
        id: box
        objectName: "timerBox"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.margins: 16
        anchors.topMargin: 0
        // 550 high, with the red ground of the column below it.
        height: 550
        radius: 2
        color: "white"

        // Clock, summary (only once stopped) and the segment button, stacked: the summary takes
        // room only while shown.
        Column {
            id: controls
            x: 16
            y: 16
            width: parent.width - 32

            Text {
                id: clock
                objectName: "clockText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.StyledText
                text: column.clockText(column.remaining)
                color: HomeStyle.red
                font.family: HomeStyle.clockFace
                font.pixelSize: 54
                font.bold: true
                Accessible.name: Math.floor(column.remaining / 60) + " 分 " + column.remaining % 60 + " 秒"
            }

            Text {
                objectName: "usedTimeText"
                width: parent.width
                visible: column.countdown !== null && column.countdown.isFinished
                horizontalAlignment: Text.AlignHCenter
                text: "本次共用时" + Math.floor(column.used / 60) + "分" + column.used % 60 + "秒"
                color: HomeStyle.orange
                font.family: HomeStyle.textFace
                font.pixelSize: 18
            }

            Item { width: 1; height: 20 }

            Button {
                id: segmentButton
                objectName: "segmentButton"
                width: parent.width
                height: 50
                padding: 0
                text: "分段计时"
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                Accessible.name: text
                Accessible.description: HomeKeys.tipFor(HomeKeys.MarkSegment)
                Keys.onReturnPressed: clicked()
                onClicked: if (column.countdown) column.countdown.markSegment()

                KeyTip {
                    anchors.bottom: parent.top
                    anchors.bottomMargin: 6
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: HomeKeys.tipFor(HomeKeys.MarkSegment)
                    visible: segmentButton.hovered
                }

                contentItem: Text {
                    text: segmentButton.text
                    color: "white"
                    font.pixelSize: 20
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Item {
                    RoundedImage {
                        anchors.fill: parent
                        radius: 2
                        source: HomeStyle.images + "timer_seg.png"
                        // Stretched to fill, not cropped.
                        stretch: true
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 2
                        color: "black"
                        opacity: segmentButton.down ? 0.15 : 0
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -3
                        radius: 4
                        color: "transparent"
                        border.width: 2
                        border.color: HomeStyle.blue
                        visible: segmentButton.visualFocus
                    }
                }
            }
        }

        ListView {
            id: segments
            objectName: "segmentList"
            anchors.top: controls.bottom
            anchors.topMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            x: 16
            width: parent.width - 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: column.countdown ? column.countdown.segments : null
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: segmentRow
                required property int index
                required property string text
                objectName: "segmentRow" + index
                width: ListView.view.width
                height: 36

                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "第" + (segmentRow.index + 1) + "段用时："
                    color: "black"
                    font.family: HomeStyle.textFace
                    font.pixelSize: 18
                    font.weight: Font.Normal
                }
                Text {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: segmentRow.text
                    color: HomeStyle.red
                    font.family: HomeStyle.figureFace
                    font.pixelSize: 18
                }
            }
        }
    }
}
