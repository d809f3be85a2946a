#include "svg_image_provider.h"

#include <QDir>
#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>

namespace {
const QString providerId = QStringLiteral("svg");
const QString resourceRoot = QStringLiteral(":/Corvasse/");

QSize targetSize(const QSize &drawing, const QSize &requested)
{
    if (requested.width() > 0 && requested.height() > 0)
        return requested;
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
} // namespace

SvgImageProvider::SvgImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }

void SvgImageProvider::installOn(QQmlEngine &engine)
{
    if (!engine.imageProvider(providerId))
        engine.addImageProvider(providerId, new SvgImageProvider);
}

QImage SvgImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // Only the application's own resources are read, whatever the id says.
    const QString path = QDir::cleanPath(resourceRoot + id);
    if (!path.startsWith(resourceRoot))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const QSize target = targetSize(renderer.defaultSize(), requestedSize);
    if (target.isEmpty())
        return {};
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (size)
        *size = target;
    return image;
}
