// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

// What the launch screen draws under its theme besides the spinner: the logo mark and the line of
// text. LaunchPage.qml reads them here, so that what start-up prepares (prepare()) is what the
// first frame draws.
class LaunchScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl logoSource READ logoSource CONSTANT)
    Q_PROPERTY(int logoSize READ logoSize CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(int textPixelSize READ textPixelSize CONSTANT)

public:
    using QObject::QObject;

    static QUrl logoSource();
    static int logoSize() { return 100; }
    static QString text() { return QStringLiteral("正在启动..."); }
    static int textPixelSize() { return 16; }

    // Lays out the text in the application's face at its size, and draws the logo into
    // `engine`'s SVG image provider, for the screen's first build to take from there. The face's
    // first use (reading its tables and shaping data) is most of the time it takes to build the
    // screen. UI thread; the application's font is set.
    static void prepare(QQmlEngine &engine);
};
