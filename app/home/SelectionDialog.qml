// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma ComponentBehavior: Bound

import QtQuick
import Corvasse

// Shown while the student chooses a unit on the student client: a spinner and the exam
// controller's selecting text in white, centred on a transparent ground over the dimmed screen.
// Only the controller closes it.
Item {
    id: dialog
    objectName: "selectionDialog"
    required property ExamLogic examLogic

    Column {
        anchors.centerIn: parent
        spacing: 10

        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
        }

        Text {
            objectName: "selectingText"
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            color: "white"
            text: dialog.examLogic ? dialog.examLogic.selectingText : ""
        }
    }
}
