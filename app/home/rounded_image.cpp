// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "rounded_image.h"

#include "core/console.h"
#include "ex/picture_provider.h"

#include <QImageReader>
#include <QPainter>
#include <QQmlEngine>

namespace {
// qrc:/x and :/x name the same resource; local files are read from disk; a picture of the
// pictures provider is the resource it names.
QString localPath(const QUrl &url)
{
    if (const QString id = PictureProvider::idOf(url); !id.isEmpty())
        return PictureProvider::resourcePath(id);
    if (url.scheme() == QStringLiteral("qrc"))
        return u':' + url.path();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}
} // namespace

RoundedImage::RoundedImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    m_path = localPath(source);
    m_pictureId = PictureProvider::idOf(source);
    m_pictureSize = QImageReader(m_path).size();
    if (!m_pictureSize.isValid()) {
        m_path.clear();
        if (!source.isEmpty())
            Console::print(QStringLiteral("Picture not found: ") + source.toString());
    }
    m_scaled = QImage();
    Q_EMIT sourceChanged();
    update();
}

void RoundedImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    // Looked up here, on the UI thread: painting may run on the render thread.
    if (QQmlEngine *engine = qmlEngine(this))
        m_pictures = PictureProvider::on(*engine);
}

void RoundedImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void RoundedImage::setStretch(bool stretch)
{
    if (stretch == m_stretch)
        return;
    m_stretch = stretch;
    Q_EMIT stretchChanged();
    update();
}

void RoundedImage::paint(QPainter *painter)
{
    if (m_path.isEmpty())
        return;
    const QRectF bounds(0, 0, width(), height());
    // Cover: scale until both sides fill the item, then centre the overflow. Stretch: the
    // item's size exactly.
    const qreal scale = std::max(bounds.width() / m_pictureSize.width(),
                                 bounds.height() / m_pictureSize.height());
    const QSizeF drawn = m_stretch
        ? bounds.size()
        : QSizeF(m_pictureSize.width() * scale, m_pictureSize.height() * scale);
    const QPointF origin(bounds.center().x() - drawn.width() / 2,
                         bounds.center().y() - drawn.height() / 2);

    // Scaled down once with a smoothing filter, at the device's pixel density, then used as the
    // brush of an antialiased rounded rectangle.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (drawn * ratio).toSize().expandedTo(QSize(1, 1));
    if (m_scaled.size() != pixels) {
        const QImage picture = m_pictures && !m_pictureId.isEmpty()
            ? m_pictures->requestImage(m_pictureId, nullptr, {})
            : QImage(m_path);
        m_scaled = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (m_scaled.isNull())
        return;
    QBrush brush(m_scaled);
    QTransform placement;
    placement.translate(origin.x(), origin.y());
    placement.scale(1 / ratio, 1 / ratio);
    brush.setTransform(placement);

    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    const qreal corner = std::min(m_radius, std::min(bounds.width(), bounds.height()) / 2);
    painter->drawRoundedRect(bounds, corner, corner);
}
