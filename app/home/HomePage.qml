import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// The teacher's working screen: the banner with the teacher's avatar on top, the body beneath.
Rectangle {
    id: page
    objectName: "homePage"
    color: UiTheme.background

    HomePageState {
        id: pageState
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
            source: "qrc:/Corvasse/assets/images/exam_banner_logo.png"
            fillMode: Image.PreserveAspectCrop
            smooth: true
        }

        CircleImage {
            id: avatar
            objectName: "avatar"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 42
            height: 42
            source: "qrc:/Corvasse/assets/images/cat.jpeg"

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: pageState.headLogic.clickHeadImage()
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
    }
}
