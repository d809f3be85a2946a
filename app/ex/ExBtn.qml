import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// The sign-out button: a filled button labelled "退出登录" that runs `action` when pressed. Its
// colours are the theme's defaults for filled buttons, so it follows the colour theme.
// (A Button has a FINAL `action` property of its own, so the button sits inside an Item.)
Item {
    id: root
    objectName: "signOutButton"
    property var action: function() {}

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    Button {
        id: button
        anchors.fill: parent
        text: "退出登录"
        onClicked: root.action()

        contentItem: Text {
            text: button.text
            font: button.font
            color: UiTheme.onPrimary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitWidth: 100
            implicitHeight: 40
            radius: height / 2
            color: button.down ? Qt.darker(UiTheme.primary, 1.15)
                               : button.hovered ? Qt.lighter(UiTheme.primary, 1.08) : UiTheme.primary
        }
    }
}
