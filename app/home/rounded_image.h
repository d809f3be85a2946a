// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>

class PictureProvider;

// A picture scaled to cover the item and clipped to its rounded outline (a circle when the radius
// is half the item's side). Drawn with QPainter so the clipping also works with the software
// renderer. Only the picture at the size drawn is kept: the file is read again when that size
// changes. A source "image://pictures/<path>" is read through the application's pictures
// provider, which may have it decoded already.
class RoundedImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Stretched to the item's size instead of scaled to cover it.
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch NOTIFY stretchChanged)

public:
    explicit RoundedImage(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch);

    void paint(QPainter *painter) override;
    void componentComplete() override;

Q_SIGNALS:
    void sourceChanged();
    void radiusChanged();
    void stretchChanged();

private:
    QUrl m_source;
    qreal m_radius = 0;
    bool m_stretch = false;
    QString m_path; // the picture's file, empty when there is none to draw
    QString m_pictureId; // its id in the pictures provider, for an image://pictures/ source
    PictureProvider *m_pictures = nullptr; // the engine's, once the item is complete
    QSize m_pictureSize; // its size in the file
    QImage m_scaled; // the picture at the size last drawn
};
