pragma ComponentBehavior: Bound

import QtQuick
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
            readonly property bool isHint: kind === Toasts.Hint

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

            Item {
                id: box
                width: toast.isHint ? hint.width : plain.width
                height: toast.isHint ? hint.height : plain.height
                scale: 0.92
                x: Math.round((overlay.width - width) / 2)
                // The hint sits at the centre; the plain toast at alignment 0.8 (−1 top, 1 bottom).
                y: toast.isHint ? Math.round((overlay.height - height) / 2)
                                : Math.round((overlay.height - height) * 0.9)

                HintBox {
                    id: hint
                    visible: toast.isHint
                    text: toast.text
                    maxWidth: overlay.width * 0.6
                }
                PlainToast {
                    id: plain
                    visible: !toast.isHint
                    text: toast.text
                    maxWidth: overlay.width * 0.8
                }
            }
        }
    }
}
