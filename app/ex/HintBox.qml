import QtQuick
import Qt5Compat.GraphicalEffects
import Corvasse

// The look of a hint: a dark rounded box with a soft shadow, the information sign and the message
// (at most two lines, then an ellipsis).
Item {
    id: hintBox
    objectName: "hint"
    property string text
    property real maxWidth: 800

    width: box.width
    height: box.height

    // The shadow: black at 50 %, 3 down, spread 2, blurred over 10.
    Rectangle {
        id: shadowShape
        x: -2
        y: 3 - 2
        width: box.width + 4
        height: box.height + 4
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.5)
        visible: false
    }
    FastBlur {
        x: shadowShape.x
        y: shadowShape.y
        width: shadowShape.width
        height: shadowShape.height
        source: shadowShape
        radius: 10
        transparentBorder: true
    }

    Rectangle {
        id: box
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.75)
        width: row.width + 72
        height: row.height + 52

        Row {
            id: row
            x: 36
            y: 26
            spacing: 12
            Image {
                source: "qrc:/Corvasse/assets/images/icons/info.svg"
                sourceSize: Qt.size(24, 24)
                width: 24
                height: 24
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: message
                objectName: "hintText"
                text: hintBox.text
                color: "white"
                font.family: "PingFang SC"
                font.pixelSize: 18
                font.weight: Font.Normal
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                width: Math.min(implicitWidth, hintBox.maxWidth - 72 - 36)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
