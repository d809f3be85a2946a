// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

pragma Singleton

import QtQuick

// The home screen's fixed palette and the faces standing in for its named fonts.
QtObject {
    readonly property string images: "qrc:/Corvasse/assets/images/"
    // The same pictures read through the "pictures" provider, which may have them decoded already
    // (HomePageState::pictures()): for large ones an Image draws at their own size or a
    // RoundedImage scales.
    readonly property string pictures: "image://pictures/assets/images/"

    readonly property color red: "#E23D2E"
    readonly property color timerGround: "#E8503F"
    readonly property color orange: "#FB8C00"
    readonly property color green: "#43C463"
    readonly property color blue: "#1E88E5"
    readonly property color blueGrey: "#90A4AE"
    readonly property color pinkGround: Qt.rgba(1.0, 0.86, 0.89, 0.72)
    readonly property color rowGround: "#F6F7F9"
    readonly property color highlight: "#FFEAF7FE"
    readonly property color ink87: Qt.rgba(0, 0, 0, 0.87)
    readonly property color ink70: Qt.rgba(0, 0, 0, 0.7)

    readonly property string textFace: "PingFang SC"
    readonly property string clockFace: "Anton-Regular"
    readonly property string figureFace: "OPPOSans"
}
