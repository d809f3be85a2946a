// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "picture_provider.h"

#include "core/worker_thread.h"

#include <QDir>
#include <QImageReader>
#include <QQmlEngine>

namespace {
const QString providerId = QStringLiteral("pictures");
const QString resourceRoot = QStringLiteral(":/Corvasse/");

// The picture `id` decoded as Qt Quick decodes a picture it reads itself; null when there is none.
QImage decode(const QString &id)
{
    const QString path = PictureProvider::resourcePath(id);
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}
} // namespace

PictureProvider::PictureProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }

PictureProvider::~PictureProvider() = default;

void PictureProvider::installOn(QQmlEngine &engine)
{
    if (!engine.imageProvider(providerId))
        engine.addImageProvider(providerId, new PictureProvider);
}

PictureProvider *PictureProvider::on(QQmlEngine &engine)
{
    return dynamic_cast<PictureProvider *>(engine.imageProvider(providerId));
}

QString PictureProvider::idOf(const QUrl &url)
{
    if (url.scheme() != QStringLiteral("image") || url.host() != providerId)
        return {};
    return url.path().mid(1);
}

QString PictureProvider::resourcePath(const QString &id)
{
    // Only the application's own resources are read, whatever the id says.
    const QString path = QDir::cleanPath(resourceRoot + id);
    return path.startsWith(resourceRoot) ? path : QString();
}

QImage PictureProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    QFuture<QImage> prepared;
    {
        const QMutexLocker locker(&m_lock);
        prepared = m_prepared.take(id);
        if (prepared.isValid())
            ++m_taken;
    }
    // A prepared picture may still be decoding: waiting for it takes no longer than decoding it
    // here would.
    const QImage image = prepared.isValid() ? prepared.result() : decode(id);
    if (size && !image.isNull())
        *size = image.size();
    return image;
}

void PictureProvider::prepare(const QStringList &ids)
{
    const QMutexLocker locker(&m_lock);
    for (const QString &id : ids) {
        if (!m_prepared.contains(id))
            m_prepared.insert(id, startOnWorkerThread([id] { return decode(id); }));
    }
}

void PictureProvider::dropPrepared()
{
    const QMutexLocker locker(&m_lock);
    m_prepared.clear();
}

qsizetype PictureProvider::preparedCount() const
{
    const QMutexLocker locker(&m_lock);
    return m_prepared.size();
}

qsizetype PictureProvider::takenCount() const
{
    const QMutexLocker locker(&m_lock);
    return m_taken;
}
