// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QList>
#include <QMutex>
#include <QQuickImageProvider>
#include <QUrl>

class QQmlEngine;

// Draws the application's SVG images for Image items, addressed as
// "image://svg/assets/images/logo.svg" (a path under the application's resources).
//
// Qt Quick's first image read from a file or the resources asks the image reader for every format
// it supports, which loads each image format plug-in on the system; on the launch screen that was
// a third of the time to the first frame. Drawn here, an SVG image needs only the SVG renderer.
class SvgImageProvider : public QQuickImageProvider
{
public:
    SvgImageProvider();

    // Adds the provider to `engine` under "svg", unless it already has one.
    static void installOn(QQmlEngine &engine);
    // The provider installed on `engine` under "svg", or null.
    static SvgImageProvider *on(QQmlEngine &engine);
    // The address an Image item gives for the drawing `id`.
    static QUrl urlOf(const QString &id);

    // The image at `requestedSize` (one side given keeps the drawing's proportions; none gives
    // the drawing's own size). A null image when `id` names no SVG drawing in the resources.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // Draws `id` at `requestedSize` now, on the calling thread, and keeps it for the first
    // request of that id at that size, which takes it instead of drawing. Returns the image kept
    // (null, and nothing kept, when there is no such drawing).
    QImage prepare(const QString &id, QSize requestedSize);
    // How many prepared images no request has taken yet.
    qsizetype preparedCount() const;

private:
    struct Prepared
    {
        QString id;
        QSize requestedSize;
        QImage image;
    };

    QImage takePrepared(const QString &id, QSize requestedSize);

    // Requests come from the UI thread, and from Qt Quick's image loading thread for an
    // asynchronous Image.
    mutable QMutex m_lock;
    QList<Prepared> m_prepared;
};
