// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QStringList>
#include <QUrl>

class QQmlEngine;

// Reads the application's large raster pictures for Image items, addressed as
// "image://pictures/assets/images/exam_page_bg.png" (a path under the application's resources),
// at the file's own size, as Qt Quick reads a picture from the resources. Pictures can be prepared
// ahead on worker threads: the first request for one takes it, waiting while its decoding is still
// under way. The home screen's large pictures (2.2 M pixels of PNG, some 30 ms to decode) are so
// decoded
// while the launch screen checks the login and while the UI thread builds the home screen, rather
// than on the UI thread in the middle of building it.
class PictureProvider : public QQuickImageProvider
{
public:
    PictureProvider();
    ~PictureProvider() override;

    // Adds the provider to `engine` under "pictures", unless it already has one.
    static void installOn(QQmlEngine &engine);
    // The provider installed on `engine` under "pictures", or null.
    static PictureProvider *on(QQmlEngine &engine);
    // The id of an "image://pictures/<id>" address; empty for any other.
    static QString idOf(const QUrl &url);
    // The resource a picture's id names; empty when it would lie outside the application's own.
    static QString resourcePath(const QString &id);

    // The picture `id` at its own size (a requested size is not honoured: the pictures read here
    // are drawn at their own). A null image when `id` names no picture in the resources.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // Starts decoding each of `ids` not yet prepared on Qt's global thread pool; the first request
    // for it takes it.
    void prepare(const QStringList &ids);
    // Lets go of what no request has taken (a decoding under way finishes and is thrown away).
    void dropPrepared();
    // How many prepared pictures no request has taken yet.
    qsizetype preparedCount() const;
    // How many requests took a prepared picture.
    qsizetype takenCount() const;

private:
    // Requests come from the UI thread, and from Qt Quick's image loading thread for an
    // asynchronous Image.
    mutable QMutex m_lock;
    QHash<QString, QFuture<QImage>> m_prepared;
    qsizetype m_taken = 0;
};
