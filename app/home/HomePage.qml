// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// The teacher's working screen: the banner with the teacher's avatar on top; beneath it, over a
// faint background picture, the four action buttons, then the left panel (channel, student, log)
// beside the right panel (questions and timer). It draws what the controllers of its state hold
// and calls their operations.
Rectangle {
    id: page
    objectName: "homePage"
    color: UiTheme.background

    readonly property HomePageState pageState: homeState
    // Its entry of the screen stack, set by the stack.
    property int routeId: -1

    HomePageState {
        id: homeState
        routeId: page.routeId
    }

    Component.onCompleted: homeState.shown()

    // The home screen's keys (HomeKeys), one shortcut each, working only while the screen is in
    // front (no dialog or other screen over it) and no text field has the typing. A key held down
    // acts once.
    Instantiator {
        model: HomeKeys.entries
        delegate: Shortcut {
            required property var modelData
            sequences: modelData.sequences
            context: Qt.WindowShortcut
            autoRepeat: false
            enabled: homeState.inFront && !HomeKeys.takesTyping(page.Window.activeFocusItem)
            onActivated: homeState.perform(modelData.action)
        }
    }

    Item {
        id: topBar
        objectName: "topBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 95
        clip: true

        Image {
            objectName: "banner"
            anchors.fill: parent
            source: HomeStyle.images + "exam_banner_logo.png"
            // Decoded at the size drawn (times the screen's pixel ratio), not the file's.
            sourceSize: Qt.size(width, height)
            fillMode: Image.PreserveAspectCrop
            smooth: true
            mipmap: true
        }

        RoundedImage {
            id: avatar
            objectName: "avatar"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 42
            height: 42
            radius: 21
            source: HomeStyle.images + "cat.jpeg"
            Accessible.role: Accessible.Button
            Accessible.name: "个人信息"

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: homeState.headLogic.clickHeadImage()
            }
        }
    }

    Item {
        id: body
        objectName: "homeBody"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom

        Image {
            anchors.fill: parent
            source: HomeStyle.pictures + "exam_page_bg.png"
            // Decoded at the file's size, drawn at the body's: within two per cent of each other,
            // so a scaled copy of it would only be a second picture in memory while it is made.
            fillMode: Image.PreserveAspectCrop
            opacity: 0.5
            smooth: true
        }

        Item {
            id: inset
            anchors.fill: parent
            anchors.margins: 16

            // Four buttons spread evenly: the same room before, between and after them.
            Item {
                id: actions
                objectName: "actionButtons"
                width: parent.width
                height: 110
                readonly property real gap: (width - 4 * 405) / 5

                Repeater {
                    model: [
                        { name: "pullButton", label: "抽取试题", action: HomeKeys.PullExam },
                        { name: "timerButton", label: "开始计时", action: HomeKeys.ToggleCountdown },
                        { name: "stopButton", label: "停止计时", action: HomeKeys.StopUnit },
                        { name: "moreButton", label: "更多功能", action: HomeKeys.OpenRecords }
                    ]

                    ActionButton {
                        id: actionButton
                        required property int index
                        required property var modelData
                        // Guarded: the state goes before the buttons when the screen is removed.
                        readonly property bool running: !!homeState && !!homeState.countdownLogic
                                                        && homeState.countdownLogic.isRunning

                        objectName: modelData.name
                        x: actions.gap + index * (405 + actions.gap)
                        label: index === 1 && running ? "暂停计时" : modelData.label
                        keyTip: HomeKeys.tipFor(modelData.action)
                        face: HomeStyle.pictures + (index === 0 ? "exam_btn_bg1.png"
                                                  : index === 1 ? (running ? "exam_btn_bg2_2.png" : "exam_btn_bg2_1.png")
                                                  : index === 2 ? "exam_btn_bg3.png" : "exam_btn_bg4.png")
                        raised: !!homeState && homeState.hoverStates[index] === true
                        onHoveredChanged: homeState.setHovered(index, hovered)
                        onClicked: {
                            switch (index) {
                            case 0: homeState.pullForNextStudent(); break;
                            case 1: homeState.toggleCountdown(); break;
                            case 2: homeState.stopUnit(); break;
                            default: homeState.pressFourthButton(); break;
                            }
                        }
                    }
                }
            }

            LeftPanel {
                id: leftPanel
                objectName: "leftPanel"
                anchors.top: actions.bottom
                anchors.left: parent.left
                homeLogic: homeState.homeLogic
                examLogic: homeState.examLogic
            }

            // The right panel: the questions taking the free width, 38 apart from the timer column.
            Item {
                id: rightPanel
                objectName: "rightPanel"
                anchors.top: actions.bottom
                anchors.bottom: parent.bottom
                anchors.left: leftPanel.right
                anchors.leftMargin: 10
                anchors.right: parent.right

                QuestionPanel {
                    objectName: "questionPanel"
                    x: 16
                    y: 16
                    width: parent.width - 32 - 38 - timer.width
                    height: parent.height - 32
                    examLogic: homeState.examLogic
                }

                TimerPanel {
                    id: timer
                    objectName: "timerPanel"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    y: 16
                    height: parent.height - 32
                    countdown: homeState.countdownLogic
                }
            }
        }
    }
}
