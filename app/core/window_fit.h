// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QQmlEngine>
#include <QRect>
#include <QSize>

// The main window's one fixed size and where it opens. The window is designed at 1728 by 972;
// where the screen's available area cannot hold that with the window's frame, it opens at the
// largest size of the same proportions that it can hold, still fixed, and the root draws its
// content scaled by the same factor, so the layout, its proportions and every click target stay
// as designed. The root reads the design size and the factor in force from here.
class WindowFit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int designWidth READ designWidth CONSTANT)
    Q_PROPERTY(int designHeight READ designHeight CONSTANT)
    // The factor the content is drawn at: 1 where the designed size fits.
    Q_PROPERTY(qreal contentScale READ contentScale NOTIFY contentScaleChanged)

public:
    static constexpr QSize designSize { 1728, 972 };
    // A title bar and borders: what a window system that tells nothing of its frame before the
    // window is shown is taken to add.
    static constexpr QMargins typicalFrame { 4, 40, 4, 4 };

    struct Placement
    {
        QSize size; // the window's fixed size, without its frame
        qreal scale = 1; // the factor its content is drawn at
        QPoint position; // its top left corner, without its frame
    };

    // The window on a screen whose available area is `available`, with `frame` around it (the
    // typical one when the window system reports none): the designed size where it fits with
    // its frame, else the largest of the same proportions, in whole steps of them so that the
    // proportions stay exact; centred, and moved in where its frame would stick out.
    static Placement place(QRect available, QMargins frame);

    static WindowFit &instance();
    static WindowFit *create(QQmlEngine *, QJSEngine *);

    int designWidth() const { return designSize.width(); }
    int designHeight() const { return designSize.height(); }
    qreal contentScale() const { return m_contentScale; }
    void setContentScale(qreal scale);

Q_SIGNALS:
    void contentScaleChanged();

private:
    // One, made by instance(): declared here, as an inherited constructor would be public and the
    // QML engine would make a second.
    explicit WindowFit(QObject *parent = nullptr) : QObject(parent) { }
    qreal m_contentScale = 1;
};
