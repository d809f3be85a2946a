import QtQuick
import QtQuick.Controls.Basic
import Corvasse

// Draws the hints and plain toasts. The model decides their lives; this only animates them in and
// out (256 ms) and lets every click through to the window.
Item {
    id: overlay

    Repeater {
        model: Toasts
        delegate: Item {
            id: toast
            required property string text
            required property int kind
            required property bool closing

            anchors.fill: parent
            opacity: 0
            state: closing ? "out" : "in"
            states: [
                State { name: "in"; PropertyChanges { toast.opacity: 1; box.scale: 1 } },
                State { name: "out"; PropertyChanges { toast.opacity: 0; box.scale: 0.92 } }
            ]
            transitions: Transition {
                NumberAnimation { properties: "opacity,scale"; duration: 256; easing.type: Easing.OutCubic }
            }

            Loader {
                id: box
                scale: 0.92
                sourceComponent: toast.kind === Toasts.Hint ? hint : plain
                x: Math.round((overlay.width - width) / 2)
                // The hint sits at the centre; the plain toast at alignment 0.8 (−1 top, 1 bottom).
                y: toast.kind === Toasts.Hint ? Math.round((overlay.height - height) / 2)
                                              : Math.round((overlay.height - height) * 0.9)
            }

            Component {
                id: hint
                HintBox { text: toast.text; maxWidth: overlay.width * 0.6 }
            }
            Component {
                id: plain
                Rectangle {
                    objectName: "plainToast"
                    radius: 8
                    color: Qt.rgba(0, 0, 0, 0.54)
                    implicitWidth: Math.min(label.implicitWidth, overlay.width * 0.8) + 28
                    implicitHeight: label.implicitHeight + 12
                    width: implicitWidth
                    height: implicitHeight
                    Text {
                        id: label
                        x: 14
                        y: 5
                        width: parent.width - 28
                        text: toast.text
                        color: "white"
                        font.pixelSize: 17
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }
    }
}
