// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// The student's questions with their reference answers, one card each, built as they scroll into
// view; a picture and "等待抽取考生试题" while there are none. The exam controller asks for a
// move with scrollRequested; a highlighted card brings itself to the middle once, after it has
// been drawn; a click on a card makes it the current question. One animation makes every move.
Rectangle {
    id: panel
    required property ExamLogic examLogic
    readonly property int questionCount: list.count

    radius: 2
    color: HomeStyle.pinkGround

    Image {
        id: header
        objectName: "questionHeader"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 15
        width: 200
        height: 40
        source: HomeStyle.images + "question_header.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        Accessible.role: Accessible.Heading
        Accessible.name: "考生试题"
    }

    Item {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom

        Column {
            objectName: "questionPlaceholder"
            anchors.centerIn: parent
            spacing: 10
            visible: list.count === 0

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                height: 150
                source: HomeStyle.images + "no_questions_bg.png"
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "等待抽取考生试题"
                color: "grey"
                font.pixelSize: 16
            }
        }

        ListView {
            id: list
            objectName: "questionList"
            // The card to bring to the middle after the next frame, or -1.
            property int pendingCentre: -1

            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            visible: count > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: panel.examLogic ? panel.examLogic.examQuestions : null
            ScrollBar.vertical: ScrollBar {}

            // The content position at which card `index` sits at `alignment` of the view (0 top,
            // 0.5 middle, 1 bottom), within the list's extent. A card not laid out yet is placed
            // by the cards' average height; once it is drawn highlighted it centres itself.
            function contentYFor(index, alignment) {
                const item = itemAtIndex(index);
                let target;
                if (item) {
                    target = item.y - (height - item.height) * alignment;
                } else {
                    const average = contentHeight / Math.max(count, 1);
                    target = originY + index * average - (height - average) * alignment;
                }
                return Math.max(originY, Math.min(target, originY + contentHeight - height));
            }

            function scrollTo(index, alignment, durationMs) {
                if (index < 0 || index >= count)
                    return;
                scroller.stop();
                scroller.to = contentYFor(index, alignment);
                scroller.duration = durationMs;
                scroller.start();
            }

            NumberAnimation {
                id: scroller
                objectName: "questionScroller"
                target: list
                property: "contentY"
                easing.type: Easing.InOutCubic
            }

            Connections {
                target: panel.examLogic
                function onScrollRequested(index: int, alignment: real, durationMs: int) {
                    list.scrollTo(index, alignment, durationMs);
                }
            }

            // The centring of a highlighted card waits for the frame it was drawn in.
            Connections {
                target: list.Window.window
                enabled: list.pendingCentre >= 0
                function onFrameSwapped() {
                    const index = list.pendingCentre;
                    list.pendingCentre = -1;
                    if (!panel.examLogic || !panel.examLogic.highlightedIndexes.includes(index))
                        return;
                    list.scrollTo(index, 0.5, 500);
                    panel.examLogic.hasScrolledToSelection = true;
                }
            }

            delegate: Item {
                id: card
                required property int index
                required property string title
                required property string answer
                readonly property bool highlighted: panel.examLogic
                                                    && panel.examLogic.highlightedIndexes.includes(index)
                readonly property bool wantsCentre: highlighted && !panel.examLogic.hasScrolledToSelection

                objectName: "questionCard" + index
                width: ListView.view.width
                height: face.height + 16

                function centreWhenDrawn() {
                    if (!wantsCentre)
                        return;
                    list.pendingCentre = index;
                    if (list.Window.window)
                        list.Window.window.update();
                }
                onWantsCentreChanged: centreWhenDrawn()
                Component.onCompleted: centreWhenDrawn()

                Rectangle {
                    id: face
                    objectName: "questionFace"
                    y: 8
                    width: parent.width
                    height: column.height + 32
                    radius: 2
                    color: card.highlighted ? HomeStyle.highlight : "white"

                    Column {
                        id: column
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 10

                        Rectangle {
                            width: parent.width
                            height: Math.max(titleText.height, 24) + 16
                            color: HomeStyle.rowGround

                            Image {
                                x: 8
                                y: 8
                                width: 24
                                height: 24
                                source: HomeStyle.images + "question_icon.png"
                                smooth: true
                                mipmap: true
                            }
                            Text {
                                id: titleText
                                x: 42
                                y: 8
                                width: parent.width - 50
                                text: card.title
                                font.pixelSize: 16
                                color: "black"
                                wrapMode: Text.Wrap
                            }
                        }

                        Rectangle {
                            width: parent.width
                            height: Math.max(answerText.height, 24) + 16
                            color: HomeStyle.rowGround

                            Image {
                                x: 8
                                y: 8
                                width: 24
                                height: 24
                                source: HomeStyle.images + "answer_icon.png"
                                smooth: true
                                mipmap: true
                            }
                            Text {
                                id: answerText
                                x: 42
                                y: 8
                                width: parent.width - 50
                                text: card.answer
                                font.pixelSize: 14
                                color: HomeStyle.ink70
                                wrapMode: Text.Wrap
                            }
                        }
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: panel.examLogic.chooseQuestion(card.index)
                    }
                }
            }
        }
    }
}
