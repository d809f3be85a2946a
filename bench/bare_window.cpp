// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The toolkit's floor for the start-up benchmark: a Qt Quick program that opens one fixed
// 1728 x 972 window with one line of Chinese text in the fonts Corvasse uses, and nothing else.

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
Window {
    width: 1728
    height: 972
    minimumWidth: 1728
    maximumWidth: 1728
    minimumHeight: 972
    maximumHeight: 972
    visible: true
    Text {
        anchors.centerIn: parent
        text: "结构化面试模拟练习"
        font.family: "Noto Sans CJK SC"
        font.pixelSize: 16
    }
}
)");
    return engine.rootObjects().isEmpty() ? 1 : QGuiApplication::exec();
}
