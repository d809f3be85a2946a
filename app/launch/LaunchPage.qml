import QtQuick
import Corvasse

// Shown while start-up checks the version and the stored login.
Rectangle {
    id: page
    objectName: "launchPage"
    color: UiTheme.background

    LaunchPageState {
        id: pageState
    }
    // The launch flow starts once, when the screen is first shown.
    Component.onCompleted: pageState.start()

    Column {
        anchors.centerIn: parent
        spacing: 0

        Image {
            objectName: "logoMark"
            anchors.horizontalCenter: parent.horizontalCenter
            source: "image://svg/assets/images/logo.svg"
            sourceSize.width: 100
            sourceSize.height: 100
            width: 100
            height: 100
        }
        Item { width: 1; height: 24 }
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Item { width: 1; height: 16 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "正在启动..."
            font.pixelSize: 16
            color: UiTheme.onBackground
        }
    }
}
