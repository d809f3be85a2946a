#pragma once

#include <QQuickImageProvider>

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

    // The image at `requestedSize` (one side given keeps the drawing's proportions; none gives
    // the drawing's own size). A null image when `id` names no SVG drawing in the resources.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
