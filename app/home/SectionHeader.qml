// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick

// A full-width strip whose picture, title included, is scaled to fit it and kept at the left.
// `title` is what the picture reads, for assistive technology.
Item {
    id: header
    required property url source
    property string title

    height: 36
    Accessible.role: Accessible.Heading
    Accessible.name: title

    Image {
        anchors.fill: parent
        source: header.source
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        smooth: true
        mipmap: true
    }
}
