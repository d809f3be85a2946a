// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "svg_image_provider.h"

#include <QDir>
#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>

namespace {
// Draws SVG pictures from the application's resources into images for QML. A request first looks
// for an image that prepare() kept for the same id and requested size and takes it out of the
// list; failing that, it draws one on the requesting thread. Either way the image comes from
// draw(), which checks the path and lets targetSize() settle the size. The list of kept images is
// shared between threads, so it is touched only under the mutex, while drawing happens outside it.
const QString providerId = QStringLiteral("svg");
const QString resourceRoot = QStringLiteral(":/Corvasse/");

// A missing side is worked out from the drawing's proportions: a 200 x 100 drawing asked for at
// width 50 comes out 50 x 25. It is at least 1, so a very flat or narrow drawing does not round to
// an empty image.
QSize targetSize(const QSize &drawing, const QSize &requested)
{
    if (requested.width() > 0 && requested.height() > 0)
        return requested;
    // The divisions below need both sides of the drawing to be above zero.
    if (drawing.isEmpty())
        return {};
    if (requested.width() > 0)
        return { requested.width(),
                 qMax(1, qRound(qreal(requested.width()) * drawing.height() / drawing.width())) };
    if (requested.height() > 0)
        return { qMax(1, qRound(qreal(requested.height()) * drawing.width() / drawing.height())),
                 requested.height() };
    return drawing;
}

// The drawing `id` at `requestedSize`; see requestImage().
QImage draw(const QString &id, const QSize &requestedSize)
{
    // Only the application's own resources are read, whatever the id says.
    const QString path = QDir::cleanPath(resourceRoot + id);
    // cleanPath() has already resolved any "..", so an id such as "../x" has become ":/x" and
    // fails here.
    if (!path.startsWith(resourceRoot))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const QSize target = targetSize(renderer.defaultSize(), requestedSize);
    if (target.isEmpty())
        return {};
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the renderer paints only where the drawing has
    // shapes.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}
} // namespace

SvgImageProvider::SvgImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }

void SvgImageProvider::installOn(QQmlEngine &engine)
{
    // The engine takes ownership of the provider.
    if (!engine.imageProvider(providerId))
        engine.addImageProvider(providerId, new SvgImageProvider);
}

SvgImageProvider *SvgImageProvider::on(QQmlEngine &engine)
{
    return dynamic_cast<SvgImageProvider *>(engine.imageProvider(providerId));
}

QUrl SvgImageProvider::urlOf(const QString &id)
{
    return QUrl(QStringLiteral("image://") + providerId + u'/' + id);
}

QImage SvgImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QImage image = takePrepared(id, requestedSize);
    if (image.isNull())
        image = draw(id, requestedSize);
    if (size && !image.isNull())
        *size = image.size();
    return image;
}

QImage SvgImageProvider::prepare(const QString &id, QSize requestedSize)
{
    QImage image = draw(id, requestedSize);
    if (image.isNull())
        return image;
    // Locked only after the drawing is done, so a request on another thread does not wait for it.
    const QMutexLocker locker(&m_lock);
    // Preparing the same id and size twice keeps two entries, each good for one request.
    m_prepared.append({ id, requestedSize, image });
    return image;
}

qsizetype SvgImageProvider::preparedCount() const
{
    const QMutexLocker locker(&m_lock);
    return m_prepared.size();
}

QImage SvgImageProvider::takePrepared(const QString &id, QSize requestedSize)
{
    const QMutexLocker locker(&m_lock);
    for (qsizetype i = 0; i < m_prepared.size(); ++i) {
        // The sizes are compared as requested, not as drawn: an image prepared for 50 x 0 does not
        // serve a request for 50 x 25.
        if (m_prepared[i].id == id && m_prepared[i].requestedSize == requestedSize)
            return m_prepared.takeAt(i).image;
    }
    return {};
}
