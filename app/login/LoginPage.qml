// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// Signs the teacher in with the class password and a captcha.
Rectangle {
    id: page
    objectName: "loginPage"
    color: UiTheme.background

    LoginPageState {
        id: pageState
    }
    readonly property LoginLogic logic: pageState.loginLogic

    // A new captcha after the screen's first frame, and again when the colour theme changes.
    property bool firstFrameShown: false
    Connections {
        target: page.Window.window
        enabled: !page.firstFrameShown
        function onFrameSwapped() {
            page.firstFrameShown = true
            page.logic.startFetchCaptcha()
        }
    }
    Connections {
        target: UiTheme
        function onChanged() { page.logic.startFetchCaptcha() }
    }

    // A single-line input with its label and hint inside an outlined border. It follows the
    // controller's text `input` and reports the teacher's edits with `edited`.
    component TextInputField: TextField {
        id: field
        property string input
        property string hint
        property string label
        property bool password: false
        signal edited(string value)

        readonly property bool floated: activeFocus || text.length > 0

        onInputChanged: if (field.text !== field.input) field.text = field.input
        onTextChanged: if (field.text !== field.input) field.edited(field.text)
        Component.onCompleted: field.text = field.input

        implicitHeight: 52
        leftPadding: 14
        rightPadding: 14
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 16
        color: UiTheme.onSurface
        selectionColor: UiTheme.primary
        selectedTextColor: UiTheme.onPrimary
        selectByMouse: true
        echoMode: password ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        // The hint shows once the label has moved up out of the way.
        placeholderText: activeFocus ? hint : ""
        placeholderTextColor: UiTheme.scheme.onSurfaceVariant

        background: Rectangle {
            radius: 4
            color: "transparent"
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? UiTheme.primary
                        : field.hovered ? UiTheme.onSurface : UiTheme.scheme.outline
        }

        // The label: inside the border while the input is empty and unfocused, otherwise small on
        // the border line, which it cuts.
        Rectangle {
            id: labelBox
            objectName: "inputLabel"
            x: 10
            y: field.floated ? -height / 2 : (field.height - height) / 2
            width: labelText.implicitWidth + 8
            height: labelText.implicitHeight
            color: field.floated ? page.color : "transparent"
            Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

            Text {
                id: labelText
                x: 4
                text: field.label
                font.pixelSize: field.floated ? 12 : 16
                color: field.activeFocus ? UiTheme.primary : UiTheme.scheme.onSurfaceVariant
                Behavior on font.pixelSize { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            }
        }
    }

    Column {
        id: form
        width: 300
        anchors.centerIn: parent
        spacing: 0

        Text {
            objectName: "headline"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Corvasse"
            font.pixelSize: 32
            color: UiTheme.onBackground
        }
        Item { width: 1; height: 18 }

        TextInputField {
            id: passwordInput
            objectName: "passwordInput"
            width: parent.width
            label: "班级密码"
            hint: "请输入班级密码"
            password: true
            input: page.logic.passwordInput
            onEdited: value => page.logic.passwordInput = value
            onAccepted: page.logic.startLogin()
        }
        Item { width: 1; height: 10 }

        Item {
            width: parent.width
            height: Math.max(captchaInput.height, captchaBox.height)

            TextInputField {
                id: captchaInput
                objectName: "captchaInput"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 10 - captchaBox.width
                label: "验证码"
                hint: "请输入验证码"
                input: page.logic.captchaInput
                onEdited: value => page.logic.captchaInput = value
                onAccepted: page.logic.startLogin()
            }

            // The captcha picture at its own size, or the error icon; a click asks for a new one.
            Item {
                id: captchaBox
                objectName: "captchaBox"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                readonly property bool failed: captcha.status === CaptchaImage.Empty
                                             || captcha.status === CaptchaImage.Error
                width: failed ? 40 : Math.max(captcha.implicitWidth, 40)
                height: failed ? 40 : Math.max(captcha.implicitHeight, 40)

                CaptchaImage {
                    id: captcha
                    objectName: "captchaImage"
                    anchors.centerIn: parent
                    width: implicitWidth
                    height: implicitHeight
                    visible: !captchaBox.failed
                    source: page.logic.captchaImage
                }
                Image {
                    objectName: "captchaError"
                    anchors.centerIn: parent
                    visible: captchaBox.failed
                    source: "image://svg/assets/images/icons/error.svg"
                    sourceSize.width: 28
                    sourceSize.height: 28
                    width: 28
                    height: 28
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.logic.startFetchCaptcha()
                }
            }
        }
        Item { width: 1; height: 20 }

        Button {
            id: signInButton
            objectName: "signInButton"
            width: parent.width
            height: 50
            text: "登入"
            onClicked: page.logic.startLogin()
            contentItem: Text {
                text: signInButton.text
                font.pixelSize: 16
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 8
                color: signInButton.down ? Qt.darker(UiTheme.primary, 1.12)
                     : signInButton.hovered ? Qt.lighter(UiTheme.primary, 1.06) : UiTheme.primary
            }
        }
    }
}
