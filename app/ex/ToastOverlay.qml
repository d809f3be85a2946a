// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import Corvasse

// Draws the hints and plain toasts. The model decides their lives and how far each has come in or
// gone out (its presence, run on the clock); this fades and scales each by it and lets every click
// through to the window.
Item {
    id: overlay

    Repeater {
        model: Toasts
        delegate: Item {
            id: toast
            required property string text
            required property int kind
            required property real presence
            readonly property bool isHint: kind === Toasts.Hint

            anchors.fill: parent
            opacity: presence

            Item {
                id: box
                width: toast.isHint ? hint.width : plain.width
                height: toast.isHint ? hint.height : plain.height
                scale: 0.92 + 0.08 * toast.presence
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
